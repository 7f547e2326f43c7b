/*
 * Brings two sources of motion together in one encoder: the animator's swim states and the buttons
 * the player holds. The movement setters change flag bits, refreshDirectControl turns those bits
 * into the animation's direction and movement, and directControl later reads that direction back
 * to build the turn and the translation. An update therefore runs the animator first, lets direct
 * control overwrite the encoder if the host reports it for this model, and then adds the heading
 * change to the orientation. Script calls go to the animator, and handler names are kept here.
 */
#include "character/BoatControl.h"

#include "character/ControllerHost.h"
#include "character/ControllerRecord.h"
#include "character/PhysicsModel.h"
#include "core/log/Logger.h"
#include "core/math/MathFields.h"
#include "core/math/Rotation.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"
#include "core/time/CurrentTime.h"
#include "core/util/StringUtils.h"
#include "model/Model.h"

#include <algorithm>

namespace kv {

namespace {

constexpr const char* BOAT_CONTROL_RECORD = "boat controller record";
constexpr float BOAT_DEFAULT_SWIM_SPEED = 2.0f;
constexpr float BOAT_DEFAULT_TURN_RATE = 2.0f;
// Direct control turns about this axis.
constexpr float BOAT_DIRECT_TORQUE = 2.0f;

// The index of a name is its BoatEvent value and its slot in handlers_, so the order has to follow
// that enum.
constexpr const char* BOAT_EVENT_NAMES[] = {"onmovedone", "onbeforemovedone", "onactiondone"};
// getState passes the index of a name on as the animation value kind, so the order has to match
// the AC_KIND values.
constexpr const char* BOAT_ATTRIBUTE_NAMES[] = {"stance", "movement", "direction", "action", "look"};

constexpr uint32_t BOAT_DIRECTION_BITS = BoatControl::DIRECTION_FORWARD | BoatControl::DIRECTION_BACK |
    BoatControl::DIRECTION_LEFT | BoatControl::DIRECTION_RIGHT;
// Input that ends with the key press or the automove. Crouch, item and always-run are left out, so
// they survive clearDirectInput, a reset and a load.
constexpr uint32_t BOAT_TRANSIENT_INPUT = BoatControl::MOVE_RUN | BoatControl::MOVE_MOVING |
    BoatControl::MOVE_AUTO | BoatControl::MOVE_FORWARD_HELD | BoatControl::MOVE_BACK_HELD |
    BoatControl::MOVE_LEFT_HELD | BoatControl::MOVE_RIGHT_HELD;

// A name from a script: lower-cased, at most 127 characters.
std::string boatLowerName(const std::string& name)
{
    std::string lowered = name.substr(0, NAME_CAPACITY - 1);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), lowerAscii);
    return lowered;
}

// The rotation that faces `heading` upright, as Model::setDirection builds
// it.
Quaternion boatFacing(const Vector3& heading)
{
    // Row 0 is the facing, row 1 up and row 2 the right-hand side: a heading of (1, 0, 0) gives
    // cross(first, up) = (0, 0, 1). directControl reads the rows in the same sense.
    Matrix3 axes = Matrix3::identity();
    Vector3 first {heading.x, 0.0f, heading.z};
    const float reach = length(first);
    // A heading straight up or down has no horizontal part to normalize; returning here avoids a
    // division by zero.
    if (reach <= 0.0f)
        return identityQuaternion();
    first = first * (1.0f / reach);
    const Vector3 up {0.0f, 1.0f, 0.0f};
    axes.row[0] = first;
    axes.row[1] = up;
    axes.row[2] = normalized(cross(first, up));
    return quaternionFromMatrix(axes);
}

void boatWriteFlag(uint32_t& flags, uint32_t bit, bool on)
{
    flags = on ? (flags | bit) : (flags & ~bit);
}

} // namespace

BoatControl::BoatControl(Model& model, ControllerHost* host, const CurrentTime& now)
    : ModelController(model, host, now)
{
    PoseMatrix pose;
    (void)model.getWorldPose(pose);
    // Starts from the model's present facing, because later turns are added to this value as
    // differences.
    orientation_ = quaternionFromMatrix(pose.rotation);
    animator_ = std::make_unique<BoatAnimator>(*this);
    speeds_.fill(0.0f);
    speeds_[SWIM_SPEED_CELL] = BOAT_DEFAULT_SWIM_SPEED;
    speeds_[TURN_RATE_CELL] = BOAT_DEFAULT_TURN_RATE;
    clearDirectInput();
}

BoatControl::~BoatControl()
{
    // The animator is stopped and released here, while the controller it points back to is still
    // whole.
    if (animator_->swimming()) {
        logger().error("Stop boat [%s] target before destructor call", model().name().c_str());
        animator_->stop(BOAT_WAIT_COMMAND);
    }
    animator_->release();
}

std::unique_ptr<ModelController> BoatControl::make(Model& model, ControllerHost* host, const CurrentTime& now)
{
    return std::make_unique<BoatControl>(model, host, now);
}

const std::string& BoatControl::handler(int32_t event) const
{
    // A static string, so that the returned reference stays valid for an event outside the range.
    static const std::string none;
    return event >= 0 && event < EVENT_COUNT ? handlers_[static_cast<size_t>(event)] : none;
}

void BoatControl::clearHandlers()
{
    for (std::string& handler : handlers_)
        handler.clear();
}

// The animator's answer is dropped because a boat in Done still has to be steered and moved.
// Giving up the controller goes through requestRelease, not through the result.
bool BoatControl::update(const CurrentTime& time)
{
    (void)animator_->update(time);
    updateEncoder(time);
    return true;
}

void BoatControl::updateEncoder(const CurrentTime& time)
{
    // Runs after the animator and before the motion test: directControl sets hasMotion itself, so
    // a steered boat gets past that test even if the animator asked for nothing.
    if (host() && host()->directlyControlled(model()))
        directControl(time);
    if (!encoder_.hasMotion)
        return;
    // The delta is a plain difference of components, not a rotation to multiply by. After
    // directControl found a heading, orientation + (wanted - orientation) lands on the wanted
    // facing in one update.
    orientation_.x += encoder_.rotationDelta.x;
    orientation_.y += encoder_.rotationDelta.y;
    orientation_.z += encoder_.rotationDelta.z;
    orientation_.w += encoder_.rotationDelta.w;
    if (model().physicsModel) {
        // How a body takes the translation is its own business; the turn is
        // handed over in full.
        encoder_.settleOnBody();
        return;
    }
    logger().error(" Try to walk model [%s] without physics: Movement encoder failed", model().name().c_str());
    requestRelease();
}

// Relies on updateEncoder having checked host(), which is used here without another test.
void BoatControl::directControl(const CurrentTime& time)
{
    encoder_.hasMotion = true;
    Vector3 heading;
    if (host()->cameraHeading(time, heading)) {
        const Quaternion wanted = boatFacing(heading);
        encoder_.rotationDelta = {wanted.x - orientation_.x, wanted.y - orientation_.y, wanted.z - orientation_.z,
            wanted.w - orientation_.w};
    } else {
        // Without a camera heading the boat keeps its orientation; clearing the delta stops an
        // earlier one from being added again.
        encoder_.rotationDelta = {};
    }
    const int32_t direction = animator_->animControl().state.direction;
    const double step = time.game.delta;
    // With the default turn rate 2 and a step of 0.05, direction right gives 2 * (2 * 0.05) = 0.2
    // about the vertical axis, and left gives -0.2. Forward and back give no turn here.
    encoder_.turn({0.0f, BOAT_DIRECT_TORQUE, 0.0f}, step, direction, speeds_[TURN_RATE_CELL]);
    const AnimControlDirection along = animControlDirectionVector(direction);
    const Matrix3 axes = quaternionToMatrix3(orientation_);
    Vector3 world = axes.row[0] * along.forward + axes.row[2] * along.right;
    // Normalized so that the speed alone sets the length: at the default swim speed 2 and a step
    // of 0.05, forward moves 0.1. A zero vector stays as it is, since it has no direction to
    // normalize.
    if (lengthSquared(world) > 0.0f)
        world = normalized(world);
    encoder_.move(world, step, direction, speeds_[SWIM_SPEED_CELL]);
}

void BoatControl::applyRootMotion(const Vector3& translation, const Quaternion& rotation)
{
    const Vector3& scale = model().scale();
    // Scaled along the model's own axes before the rotation into world space; the other way round,
    // an uneven scale would stretch the wrong axes.
    const Vector3 scaled {translation.x * scale.x, translation.y * scale.y, translation.z * scale.z};
    PoseMatrix pose;
    (void)model().getWorldPose(pose);
    encoder_.addRootMotion(pose.rotateVector(scaled), rotation);
}

void BoatControl::setPose(const PoseMatrix& pose, const PoseMatrix& previous, const CurrentTime& time)
{
    // A boat the player sails keeps the camera where it was about the boat.
    if (host())
        host()->carryCamera(model(), previous, pose, time);
    // Keeps the orientation in step with a pose set from outside; otherwise the next turn would be
    // added to the old facing.
    orientation_ = quaternionFromMatrix(pose.rotation);
    if (model().physicsModel)
        (void)model().physicsModel->setPose(pose);
}

void BoatControl::getOrientation(Matrix3& axes) const { axes = quaternionToMatrix3(orientation_); }

void BoatControl::disable() { animator_->stop(BOAT_DISABLED); }

// Unlike stop(), leaves a boat that is not swimming in its state, so a disabled one stays
// disabled.
void BoatControl::stopWalking()
{
    if (animator_->swimming())
        animator_->stop(BOAT_WAIT_COMMAND);
}

void BoatControl::copyAnimControlTo(AnimControl& control) const
{
    (void)AnimControl::copyState(control, animator_->animControl());
}

void BoatControl::setAnimRulesMap(const std::string& name) { (void)animator_->animControl().setRulesMap(name); }

// Wider than the animator's swimming(): a waiting boat that still holds a target counts too.
// Steering by the player does not count by itself.
bool BoatControl::isMoving() const { return animator_->state() != BOAT_DISABLED && animator_->target(); }

void BoatControl::reset()
{
    clearDirectInput();
    directionFlags = 0;
    // Clearing the flags does not touch the animation; this call writes direction none and
    // movement idle.
    refreshDirectControl();
}

void BoatControl::stop() { animator_->stop(BOAT_WAIT_COMMAND); }

bool BoatControl::setEvent(const std::string& event, const std::string& handlerName)
{
    // The event name matches in any case, so "OnMoveDone" finds slot 0. The handler name keeps its
    // case and is cut to HANDLER_LIMIT.
    const std::string name = boatLowerName(event);
    for (int32_t i = 0; i < EVENT_COUNT; ++i) {
        if (name == BOAT_EVENT_NAMES[i]) {
            handlers_[static_cast<size_t>(i)] = handlerName.substr(0, HANDLER_LIMIT);
            return true;
        }
    }
    return logger().error("Controller not support event with name [%s]", name.c_str());
}

bool BoatControl::actionDone(const std::string& action)
{
    const std::string name = boatLowerName(action);
    // An unknown action name is logged and nothing more; the animator's state alone decides the
    // answer.
    if (animControlValueIndex(AC_KIND_ACTION, name) < 0)
        logger().error("Invalid AC_ACTION map name [%s]", name.c_str());
    if (animator_->state() != BOAT_EXECUTE_ACTION)
        return false;
    (void)animator_->finishAction();
    return true;
}

std::string BoatControl::getState(const std::string& attribute) const
{
    const std::string name = boatLowerName(attribute);
    // An empty attribute logs just the list of possible values, while an unknown one is logged by
    // name first.
    if (!name.empty()) {
        for (int32_t kind = 0; kind < static_cast<int32_t>(std::size(BOAT_ATTRIBUTE_NAMES)); ++kind) {
            if (name != BOAT_ATTRIBUTE_NAMES[kind])
                continue;
            const char* value = animControlValueName(kind, animator_->animControl().state.value(kind));
            return value[0] != '\0' ? value : "unknown";
        }
        logger().error("Invalid CONTROLLER_ATTRIBUTES map name [%s]", name.c_str());
    }
    logger().error("Unsupported Boat controller state value. Possible values is: [action, stance, movement, "
                   "direction and look]");
    return {};
}

bool BoatControl::eyeGet(PoseMatrix& pose) { return animator_->eyePose(pose); }

bool BoatControl::stay()
{
    animator_->stop(BOAT_WAIT_COMMAND);
    clearHandlers();
    return true;
}

bool BoatControl::go2waypoint(const std::string& waypoint, bool direct)
{
    // A direct waypoint makes no target for a boat: it waits in Begin
    // swimming without one.
    const bool made = animator_->swimTo(
        direct ? ControllerTargetType::DirectWaypoint : ControllerTargetType::Waypoint, waypoint, 0.0f, 0.0f);
    // Handlers go after the new target is set, and whatever swimTo answered, so a script has to
    // register its events after this call. follow2model works the same way.
    clearHandlers();
    return made;
}

bool BoatControl::follow2model(const std::string& object, float radius, float distance)
{
    const bool made = animator_->swimTo(ControllerTargetType::Follow, object, radius, distance);
    clearHandlers();
    return made;
}

float BoatControl::eyeHeight(bool refresh) const
{
    // A negative cache means the height has not been asked for yet. The cache holds the model's
    // raw height and the factor is applied on return, so 2.0 is answered as 1.86.
    if (eyeHeightCache_ < 0.0f || refresh)
        eyeHeightCache_ = model().eyeHeight(false);
    return eyeHeightCache_ * EYE_HEIGHT_FACTOR;
}

void BoatControl::cameraPose(PoseMatrix& pose) const
{
    PoseMatrix world;
    (void)model().getWorldPose(world);
    // Adds the position alone: the incoming origin is an offset along world axes, and the pose's
    // rotation stays unchanged.
    pose.origin += world.origin;
}

void BoatControl::clearDirectInput()
{
    directionFlags &= ~BOAT_DIRECTION_BITS;
    inputFlags &= ~BOAT_TRANSIENT_INPUT;
}

void BoatControl::setForwardFromHeld()
{
    const bool held = (inputFlags & MOVE_FORWARD_HELD) != 0;
    const bool automove = (inputFlags & MOVE_AUTO) != 0;
    // Either source alone moves the boat forward; both together cancel out.
    boatWriteFlag(directionFlags, DIRECTION_FORWARD, held != automove);
}

void BoatControl::setMoveForward(bool held)
{
    boatWriteFlag(inputFlags, MOVE_FORWARD_HELD, held);
    // Pressing forward takes over from automove. The bit has to go before setForwardFromHeld, or
    // the two would cancel and the boat would stand.
    if (held)
        inputFlags &= ~MOVE_AUTO;
    setForwardFromHeld();
    refreshDirectControl();
}

void BoatControl::setMoveBack(bool held)
{
    boatWriteFlag(inputFlags, MOVE_BACK_HELD, held);
    boatWriteFlag(directionFlags, DIRECTION_BACK, held);
    if (held) {
        inputFlags &= ~MOVE_AUTO;
        // Works out the forward bit again now that automove is off, and refreshes the animation
        // there, hence the return. If forward is really held, both bits stay set and cancel in
        // refreshDirectControl.
        setMoveForward((inputFlags & MOVE_FORWARD_HELD) != 0);
        return;
    }
    refreshDirectControl();
}

void BoatControl::setMoveLeft(bool held)
{
    boatWriteFlag(inputFlags, MOVE_LEFT_HELD, held);
    boatWriteFlag(directionFlags, DIRECTION_LEFT, held);
    refreshDirectControl();
}

void BoatControl::setMoveRight(bool held)
{
    boatWriteFlag(inputFlags, MOVE_RIGHT_HELD, held);
    boatWriteFlag(directionFlags, DIRECTION_RIGHT, held);
    refreshDirectControl();
}

void BoatControl::writeStance()
{
    // Item wins over crouch when both bits are set.
    const int32_t stance = isItem() ? AC_STANCE_STAND_ITEM : (isCrouch() ? AC_STANCE_CROUCH : AC_STANCE_STAND);
    animator_->setControlValue(AC_KIND_STANCE, stance);
}

void BoatControl::flipCrouch()
{
    inputFlags ^= MOVE_CROUCH;
    writeStance();
}

void BoatControl::flipItem()
{
    inputFlags ^= MOVE_ITEM;
    writeStance();
}

void BoatControl::setCrouch(bool on)
{
    if (isCrouch() == on)
        return;
    boatWriteFlag(inputFlags, MOVE_CROUCH, on);
    writeStance();
}

void BoatControl::setItem(bool on)
{
    if (isItem() == on)
        return;
    boatWriteFlag(inputFlags, MOVE_ITEM, on);
    writeStance();
}

void BoatControl::releaseRun() { setRun((inputFlags & MOVE_ALWAYS_RUN) != 0); }

void BoatControl::setRun(bool on)
{
    boatWriteFlag(inputFlags, MOVE_RUN, on);
    setForwardFromHeld();
    refreshDirectControl();
}

void BoatControl::flipRun()
{
    inputFlags ^= MOVE_ALWAYS_RUN;
    setForwardFromHeld();
    refreshDirectControl();
}

void BoatControl::toggleAutoMove(bool cancel)
{
    if (cancel)
        inputFlags &= ~MOVE_AUTO;
    else
        inputFlags ^= MOVE_AUTO;
    // Released after the automove bit has changed, so the forward bit follows automove alone:
    // switching it on from rest gives held off, automove on, and the boat sets out forward.
    setMoveForward(false);
    setMoveBack(false);
    setMoveLeft(false);
    setMoveRight(false);
}

void BoatControl::refreshDirectControl()
{
    inputFlags &= ~MOVE_MOVING;
    const bool forward = (directionFlags & DIRECTION_FORWARD) != 0;
    const bool back = (directionFlags & DIRECTION_BACK) != 0;
    const bool left = (directionFlags & DIRECTION_LEFT) != 0;
    const bool right = (directionFlags & DIRECTION_RIGHT) != 0;
    int32_t direction = AC_DIRECTION_NONE;
    bool turning = false;
    // One direction value has to stand for all buttons. Opposite presses cancel, and forward or
    // back beats left and right: forward with left gives forward, while forward, back and left
    // together give a turn.
    if (forward != back) {
        inputFlags |= MOVE_MOVING;
        direction = forward ? AC_DIRECTION_FW : AC_DIRECTION_BK;
    } else if (left != right) {
        // The boat turns about its stern: a left press plays the turn the
        // animation names right.
        turning = true;
        direction = left ? AC_DIRECTION_RIGHT : AC_DIRECTION_LEFT;
    }
    animator_->setControlValue(AC_KIND_DIRECTION, direction);
    const bool swims = direction == AC_DIRECTION_FW || direction == AC_DIRECTION_BK;
    animator_->setControlValue(
        AC_KIND_MOVEMENT, swims ? AC_MOVEMENT_WALK : (turning ? AC_MOVEMENT_ROTATE : AC_MOVEMENT_IDLE));
    // Enables the control when there is something to play; going idle leaves it as it was.
    if (swims || turning)
        animator_->animControl().enable(true);
}

int32_t BoatControl::write(DataStream& stream) const
{
    FieldWriter out(stream);
    // The order of fields is the record format, and read has to follow it exactly.
    out(orientation_)(inputFlags)(directionFlags)(eyeHeightCache_)(reservedTime_)(reservedCount_);
    out.record(encoder_);
    out.record(*animator_);
    for (const std::string& handler : handlers_)
        writeControllerText(out, handler, HANDLER_LIMIT);
    for (int32_t cell = 0; cell < SAVED_SPEED_CELLS; ++cell)
        out(speeds_[static_cast<size_t>(cell)]);
    return out.result();
}

int32_t BoatControl::read(DataStream& stream)
{
    FieldReader in(stream, BOAT_CONTROL_RECORD);
    // Fields are read into locals and taken over once the whole record has succeeded; the animator
    // reads straight into itself.
    Quaternion orientation;
    uint32_t input = 0;
    uint32_t direction = 0;
    float eyeHeight = -1.0f;
    double reservedTime = 0.0;
    int32_t reservedCount = 0;
    BoatEncoder encoder;
    in(orientation)(input)(direction)(eyeHeight)(reservedTime)(reservedCount);
    in.record(encoder);
    in.record(*animator_);
    std::array<std::string, EVENT_COUNT> handlers;
    for (std::string& handler : handlers)
        readControllerText(in, handler, HANDLER_LIMIT, "boat event handler name");
    std::array<float, SAVED_SPEED_CELLS> speeds {};
    for (float& cell : speeds)
        in(cell);
    if (in.failed())
        return in.result();
    orientation_ = orientation;
    inputFlags = input;
    directionFlags = direction;
    eyeHeightCache_ = eyeHeight;
    reservedTime_ = reservedTime;
    reservedCount_ = reservedCount;
    encoder_ = encoder;
    handlers_ = std::move(handlers);
    std::copy(speeds.begin(), speeds.end(), speeds_.begin());
    // Keys held when the record was written may be up by now, and their release would never
    // arrive, so the loaded movement bits are dropped.
    clearDirectInput();
    return in.result();
}

} // namespace kv
