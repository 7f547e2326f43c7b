/*
 * Turns walk commands and held buttons into the animation state and motion of one model. Scripted
 * walks go through walkCommand to the animator, which keeps the target and the walk state. Button
 * input is kept as bits, from which updateStance and updateDirection derive stance, direction and
 * movement. Both ways write the same animation control state, so a button change during a walk can
 * replace what the walk put there. Root motion is collected in the encoder, and update takes the
 * encoder's step after the animator has run.
 */
#include "character/Character.h"

#include "character/CharacterHost.h"
#include "character/ControllerRecord.h"
#include "character/PathObject.h"
#include "core/log/Logger.h"
#include "core/math/MathFields.h"
#include "core/math/Rotation.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"
#include "character/PhysicsModel.h"
#include "model/Model.h"
#include "model/ModelSceneHost.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace kv {

namespace {

// The same limit cuts handlers in setEvent and in the saved record, so a handler that was set
// always fits the record.
constexpr size_t CHARACTER_NAME_LIMIT = 127;
// Indexed by Handler, so the order must follow that enum. The entries must be lower case, since
// setEvent compares them with a lowered name.
constexpr const char* CHARACTER_EVENTS[Character::HANDLER_COUNT] = {"onmovedone", "onbeforemovedone",
    "onactiondone"};
// Speeds in world units per second: walk, walk sideways, crouching,
// running, running crouched, the last cell unused.
constexpr std::array<float, FPS_CELL_COUNT> CHARACTER_SPEEDS = {2.5f, 0.4f, 2.5f, 0.4f, 5.0f, 0.8f, 5.0f, 0.8f,
    0.0f};
// The buttons and the motion they cause. Crouch, item and always run are left out, so clearing the
// input keeps those choices.
constexpr uint32_t DIRECT_INPUT_BITS = Character::MOVE_RUN | Character::MOVE_MOVING | Character::MOVE_AUTO |
    Character::MOVE_FORWARD_HELD | Character::MOVE_BACK_HELD | Character::MOVE_LEFT_HELD |
    Character::MOVE_RIGHT_HELD;
// A diagonal mixes the straight and sideways speeds.
constexpr float DIAGONAL_STRAIGHT_SHARE = 0.4f;
constexpr float DIAGONAL_SIDEWAYS_SHARE = 0.6f;

std::string lowerName(const std::string& name)
{
    std::string lower = name.substr(0, CHARACTER_NAME_LIMIT);
    // std::tolower is undefined for negative values other than EOF, so each character goes in as
    // an unsigned char.
    std::transform(lower.begin(), lower.end(), lower.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

} // namespace

// The animator is handed a Character that is still being built: its constructor may use model(),
// which the base already holds, but not handlers_, which is declared after animator_.
// clearDirectInput writes into the animator's control and therefore waits for the body.
Character::Character(Model& model, ControllerHost* host, const CurrentTime& now)
    : ModelController(model, host, now), animator_(*this)
{
    PoseMatrix pose;
    (void)model.getWorldPose(pose);
    orientation_ = quaternionFromMatrix(pose.rotation);
    speeds_ = CHARACTER_SPEEDS;
    clearDirectInput();
    // A negative height means that the model has not been asked yet; eyeHeight() then asks it.
    eyeHeight_ = -1.0f;
}

Character::~Character()
{
    if (animator_.walking()) {
        logger().error("Stop character [%s] target before destructor call", modelName());
        animator_.stop(WALK_WAIT_COMMAND);
    }
    // The animator's destructor is defaulted and holds the path object only as a link, so without
    // this call the object would stay behind in the character host.
    animator_.release();
}

std::unique_ptr<ModelController> makeCharacterController(Model& model, ControllerHost* host, const CurrentTime& now)
{
    return std::make_unique<Character>(model, host, now);
}

const char* Character::modelName() const { return model().name().c_str(); }

bool Character::update(const CurrentTime& time)
{
    (void)animator_.update(time);
    // The animator runs first, so motion it adds is in the encoder before this frame's step. A
    // model attached to a parent skips the step.
    if (model().parentLink.parent == 0)
        encodeMotion(time);
    return true;
}

// The translation comes along the model's own axes. Each component is scaled and laid along the
// matching row of the world rotation: 0.5 on x, with scale 2 and row 0 pointing along world z,
// adds 1.0 along z. The rotation is handed on as it came.
void Character::applyRootMotion(const Vector3& translation, const Quaternion& rotation)
{
    PoseMatrix pose;
    (void)model().getWorldPose(pose);
    const Vector3& scale = model().scale();
    const Vector3 world = pose.rotation.row[0] * (translation.x * scale.x) +
        pose.rotation.row[1] * (translation.y * scale.y) + pose.rotation.row[2] * (translation.z * scale.z);
    encoder_.addMotion(world, rotation);
}

void Character::setPose(const PoseMatrix& pose, const PoseMatrix&, const CurrentTime& time)
{
    const ModelSceneHost* scene = model().sceneHost();
    if (scene && scene->mainCharacter() == &model())
        characterHost().restartRigs(model(), time);
    // directDirection reads this copy and not the model's pose, so it must be derived again
    // whenever the pose is set.
    orientation_ = quaternionFromMatrix(pose.rotation);
    if (PhysicsModel* body = model().physicsModel)
        (void)body->setPose(pose);
}

void Character::getOrientation(Matrix3& axes) const { axes = quaternionToMatrix3(orientation_); }

// Adds the components; it does not compose two rotations, and it does not normalise. The turn is
// therefore an increment whose neutral value is all zeros: adding the identity (0, 0, 0, 1) to
// itself would give a w of 2.
void Character::addToOrientation(const Quaternion& turn)
{
    orientation_.x += turn.x;
    orientation_.y += turn.y;
    orientation_.z += turn.z;
    orientation_.w += turn.w;
}

void Character::disable() { animator_.stop(WALK_DISABLED); }

// Unlike stop(), this leaves a character that is not walking in its state. A disabled one stays
// disabled here, while stop() moves it to waiting for a command.
void Character::stopWalking()
{
    if (animator_.walking())
        animator_.stop(WALK_WAIT_COMMAND);
}

void Character::copyAnimControlTo(AnimControl& control) const { (void)AnimControl::copyState(control, animator_.control()); }

void Character::setAnimRulesMap(const std::string& name) { (void)animator_.control().setRulesMap(name); }

// Tells whether a target is in hand, not whether a step is being taken: the target outlives the
// animator's stop() and goes only with a new command or release().
bool Character::isMoving() const { return animator_.state() != WALK_DISABLED && animator_.target() != nullptr; }

void Character::reset()
{
    clearDirectInput();
    directionBits_ = 0;
    updateDirection();
    eyeHeight_ = -1.0f;
}

void Character::stop() { animator_.stop(WALK_WAIT_COMMAND); }

bool Character::setEvent(const std::string& event, const std::string& handler)
{
    const std::string lower = lowerName(event);
    for (int32_t i = 0; i < HANDLER_COUNT; ++i) {
        if (lower == CHARACTER_EVENTS[i]) {
            handlers_[static_cast<size_t>(i)] = handler.substr(0, CHARACTER_NAME_LIMIT);
            return true;
        }
    }
    return logger().error("Controller not support event with name [%s]", event.c_str());
}

bool Character::actionDone(const std::string& action)
{
    const std::string lower = lowerName(action);
    // An unknown name is only logged. The result depends on the walk state alone, since
    // finishAction does not get the name.
    if (animControlValueIndex(AC_KIND_ACTION, lower) < 0)
        logger().error("Invalid AC_ACTION map name [%s]", lower.c_str());
    return animator_.finishAction();
}

std::string Character::getState(const std::string& attribute) const
{
    constexpr const char* unsupported =
        "Unsupported character controller state value. Possible values is: [action, stance, movement, direction "
        "and look]";
    const std::string lower = lowerName(attribute);
    for (int32_t kind = 0; kind < AC_KIND_COUNT; ++kind) {
        if (lower != animControlKindName(kind))
            continue;
        const char* name = animControlValueName(kind, animator_.control().state.value(kind));
        // A matched kind always yields some text, so an empty result means that the attribute
        // itself was not recognised.
        return *name != '\0' ? name : "unknown";
    }
    if (!lower.empty())
        logger().error("Invalid CONTROLLER_ATTRIBUTES map name [%s]", lower.c_str());
    logger().error("%s", unsupported);
    return {};
}

// Moves the model's world pose ahead along the path's look direction, or along its facing when
// there is no path object. On false the caller's pose is untouched.
bool Character::eyeGet(PoseMatrix& pose)
{
    if (animator_.state() == WALK_DISABLED || !animator_.target() ||
        animator_.control().state.movement == AC_MOVEMENT_IDLE)
        return false;
    (void)model().getWorldPose(pose);
    const Vector3 facing = pose.rotation.row[0];
    const PathObject* path = animator_.pathObject();
    Vector3 direction = path ? path->lookDirection : facing;
    // The fallback for a near-zero direction must come before the test against the facing. With a
    // facing of (-1, 0, 0) and no look direction, the fallback (1, 0, 0) has a dot product of -1
    // and is replaced by the facing, so the point never ends up behind the model.
    if (lengthSquared(direction) < 0.00001f)
        direction = Vector3 {1.0f, 0.0f, 0.0f};
    if (dot(direction, facing) < 0.0f)
        direction = facing;
    pose.origin += direction;
    return true;
}

// Every walk command of this class passes here, so each new walk starts without handlers and the
// old walk's handlers cannot fire for it.
bool Character::walkCommand(const std::string& text, ControllerTargetType kind, float radius, float distance,
    bool random)
{
    const bool walked = animator_.walkTo(text, kind, radius, distance, random);
    // A script sets its handlers after the command that starts the walk.
    for (std::string& handler : handlers_)
        handler.clear();
    return walked;
}

bool Character::stay()
{
    (void)walkCommand("", ControllerTargetType::None, 0.0f, 0.0f, false);
    return true;
}

bool Character::go2waypoint(const std::string& waypoint, bool direct)
{
    return walkCommand(waypoint, direct ? ControllerTargetType::DirectWaypoint : ControllerTargetType::Waypoint,
        0.0f, 0.0f, false);
}

bool Character::follow2model(const std::string& object, float radius, float distance)
{
    return walkCommand(object, ControllerTargetType::Follow, radius, distance, false);
}

bool Character::go2trajectory(const std::string& waypoint, bool random)
{
    return walkCommand(waypoint, ControllerTargetType::Trajectory, 0.0f, 0.0f, random);
}

// The cache holds the model's full height and the stance share is applied on each call, so
// crouching needs no refresh. A height of 2.0 gives 1.86 standing and 1.10 crouched.
float Character::eyeHeight(bool refresh) const
{
    if (eyeHeight_ < 0.0f || refresh)
        eyeHeight_ = model().eyeHeight(refresh);
    return eyeHeight_ * (isCrouch() ? EYE_CROUCHING : EYE_STANDING);
}

void Character::cameraPose(PoseMatrix& pose) const
{
    PoseMatrix place;
    (void)model().getWorldPose(place);
    // Only the position is added: an offset already in the origin counts along world axes, and the
    // caller's rotation stays.
    pose.origin += place.origin;
}

void Character::clearDirectInput()
{
    // Both words must be cleared. heldDirection reads only the direction bits, but setForwardBit
    // works from the move bits, so a forward button left there would bring the direction back at
    // the next setRun.
    directionBits_ = 0;
    moveBits_ &= ~DIRECT_INPUT_BITS;
    updateDirection();
}

// Forward is on when exactly one of the button and automove is on. A press of forward or back
// clears automove beforehand, so the two do not cancel each other out on a press.
void Character::setForwardBit()
{
    const bool held = (moveBits_ & MOVE_FORWARD_HELD) != 0;
    const bool automove = (moveBits_ & MOVE_AUTO) != 0;
    if (held != automove)
        directionBits_ |= DIRECTION_FORWARD;
    else
        directionBits_ &= ~DIRECTION_FORWARD;
}

void Character::setMoveForward(bool held)
{
    if (held)
        moveBits_ = (moveBits_ | MOVE_FORWARD_HELD) & ~MOVE_AUTO;
    else
        moveBits_ &= ~MOVE_FORWARD_HELD;
    setForwardBit();
    updateDirection();
}

void Character::setMoveBack(bool held)
{
    if (held) {
        moveBits_ = (moveBits_ | MOVE_BACK_HELD) & ~MOVE_AUTO;
        directionBits_ |= DIRECTION_BACK;
        // Clearing automove can change the forward bit, so it is worked out again with the button
        // as it stands. If automove alone was driving the character, forward goes off here and
        // only back remains; otherwise the two would cancel out.
        setMoveForward((moveBits_ & MOVE_FORWARD_HELD) != 0);
    } else {
        moveBits_ &= ~MOVE_BACK_HELD;
        directionBits_ &= ~DIRECTION_BACK;
    }
    updateDirection();
}

void Character::setMoveLeft(bool held)
{
    moveBits_ = held ? moveBits_ | MOVE_LEFT_HELD : moveBits_ & ~MOVE_LEFT_HELD;
    directionBits_ = held ? directionBits_ | DIRECTION_LEFT : directionBits_ & ~DIRECTION_LEFT;
    updateDirection();
}

void Character::setMoveRight(bool held)
{
    moveBits_ = held ? moveBits_ | MOVE_RIGHT_HELD : moveBits_ & ~MOVE_RIGHT_HELD;
    directionBits_ = held ? directionBits_ | DIRECTION_RIGHT : directionBits_ & ~DIRECTION_RIGHT;
    updateDirection();
}

void Character::flipCrouch()
{
    moveBits_ ^= MOVE_CROUCH;
    // The stance goes first because updateDirection ends by applying the rules, which then see the
    // new stance too.
    updateStance();
    updateDirection();
}

void Character::flipItem()
{
    moveBits_ ^= MOVE_ITEM;
    updateStance();
    updateDirection();
}

void Character::setCrouch(bool on)
{
    if (on == isCrouch())
        return;
    flipCrouch();
}

void Character::setItem(bool on)
{
    if (on == isItem())
        return;
    flipItem();
}

// Running means that the run and always-run bits differ. Copying one into the other makes them
// equal, so the pace becomes walking whether both are set or both are clear.
void Character::releaseRun() { setRun((moveBits_ & MOVE_ALWAYS_RUN) != 0); }

void Character::setRun(bool on)
{
    // The comparison is with the raw bit, not with isRun(): while always run is on, setting the
    // run bit makes the character walk.
    if (on == ((moveBits_ & MOVE_RUN) != 0))
        return;
    moveBits_ = on ? moveBits_ | MOVE_RUN : moveBits_ & ~MOVE_RUN;
    setForwardBit();
    AnimControlState& state = animator_.control().state;
    const int32_t movement =
        (moveBits_ & MOVE_MOVING) != 0 ? (isRun() ? AC_MOVEMENT_RUN : AC_MOVEMENT_WALK) : AC_MOVEMENT_IDLE;
    (void)AnimControl::setMovement(state, movement);
    updateDirection();
}

void Character::flipRun()
{
    moveBits_ ^= MOVE_ALWAYS_RUN;
    setForwardBit();
    AnimControlState& state = animator_.control().state;
    const int32_t movement =
        (moveBits_ & MOVE_MOVING) != 0 ? (isRun() ? AC_MOVEMENT_RUN : AC_MOVEMENT_WALK) : AC_MOVEMENT_IDLE;
    (void)AnimControl::setMovement(state, movement);
    updateDirection();
}

void Character::toggleAutoMove(bool cancel)
{
    if (cancel)
        moveBits_ &= ~MOVE_AUTO;
    else
        moveBits_ ^= MOVE_AUTO;
    // The automove bit must be settled before the releases, because releasing forward works out
    // the forward direction from it. With automove just switched on, forward stays on while back,
    // left and right go off.
    setMoveForward(false);
    setMoveBack(false);
    setMoveLeft(false);
    setMoveRight(false);
}

// With always run cleared, isRun() equals the argument. The animation control is not touched, so
// the new pace shows there only once something writes the movement.
void Character::takeRunFromTarget(bool run)
{
    moveBits_ &= ~MOVE_ALWAYS_RUN;
    moveBits_ = run ? moveBits_ | MOVE_RUN : moveBits_ & ~MOVE_RUN;
}

void Character::updateStance()
{
    AnimControlState& state = animator_.control().state;
    // An item outranks crouching in the animation, but isCrouch() still answers from its own bit,
    // so eye height and direct speed follow the crouch even then.
    const int32_t stance = isItem() ? AC_STANCE_STAND_ITEM : isCrouch() ? AC_STANCE_CROUCH : AC_STANCE_STAND;
    if (state.stance != stance) {
        state.stance = stance;
        state.changeFlags |= AnimControlState::CHANGED;
    }
}

int32_t Character::heldDirection() const
{
    const bool forward = (directionBits_ & DIRECTION_FORWARD) != 0;
    const bool back = (directionBits_ & DIRECTION_BACK) != 0;
    const bool left = (directionBits_ & DIRECTION_LEFT) != 0;
    const bool right = (directionBits_ & DIRECTION_RIGHT) != 0;
    // Opposite buttons cancel on each axis: forward, back and left together give plain left.
    const int32_t along = forward == back ? 0 : forward ? 1 : -1;
    const int32_t across = left == right ? 0 : left ? -1 : 1;
    if (along == 0)
        return across == 0 ? AC_DIRECTION_NONE : across < 0 ? AC_DIRECTION_LEFT : AC_DIRECTION_RIGHT;
    if (along > 0)
        return across == 0 ? AC_DIRECTION_FW : across < 0 ? AC_DIRECTION_FW_LEFT : AC_DIRECTION_FW_RIGHT;
    return across == 0 ? AC_DIRECTION_BK : across < 0 ? AC_DIRECTION_BK_LEFT : AC_DIRECTION_BK_RIGHT;
}

// MOVE_MOVING is derived here from the direction, and directSpeed, setRun and flipRun depend on
// it. The rules are applied even when the direction is unchanged, since the stance changes of
// flipCrouch and flipItem reach them only through this call.
void Character::updateDirection()
{
    AnimControl& control = animator_.control();
    const int32_t direction = heldDirection();
    if (control.state.direction != direction) {
        control.state.direction = direction;
        control.state.changeFlags |= AnimControlState::CHANGED;
    }
    if (direction != AC_DIRECTION_NONE) {
        const int32_t movement = isRun() ? AC_MOVEMENT_RUN : AC_MOVEMENT_WALK;
        if (control.state.movement != movement)
            (void)AnimControl::setMovement(control.state, movement);
        moveBits_ |= MOVE_MOVING;
    } else {
        if (control.state.movement != AC_MOVEMENT_IDLE)
            (void)AnimControl::setMovement(control.state, AC_MOVEMENT_IDLE);
        moveBits_ &= ~MOVE_MOVING;
    }
    (void)control.applyRules();
}

float Character::directSpeed() const
{
    // Cells come in pairs, straight then sideways; crouching skips one pair and running two.
    // Running upright forward and left uses cells 4 and 5: 0.4 * 5.0 + 0.6 * 0.8 = 2.48 with the
    // default speeds.
    const size_t index = (isRun() ? 4u : 0u) + (isCrouch() ? 2u : 0u);
    float straight = 0.0f;
    float sideways = 0.0f;
    if ((moveBits_ & MOVE_MOVING) != 0) {
        straight = speeds_[index];
        sideways = speeds_[index + 1];
    }
    switch (heldDirection()) {
    case AC_DIRECTION_FW:
    case AC_DIRECTION_BK:
        return straight;
    case AC_DIRECTION_LEFT:
    case AC_DIRECTION_RIGHT:
        return sideways;
    case AC_DIRECTION_NONE:
        return 0.0f;
    default:
        return DIAGONAL_STRAIGHT_SHARE * straight + DIAGONAL_SIDEWAYS_SHARE * sideways;
    }
}

Vector3 Character::directDirection() const
{
    const int32_t direction = heldDirection();
    if (direction == AC_DIRECTION_NONE)
        return {};
    const AnimControlDirection unit = animControlDirectionVector(direction);
    const Matrix3 axes = quaternionToMatrix3(orientation_);
    // Row 0 is the forward axis and row 2 the right one. The sum is brought to length 1 so that a
    // diagonal is no longer than a straight direction; a zero sum is returned as it is to avoid
    // dividing by zero.
    const Vector3 world = axes.row[0] * unit.forward + axes.row[2] * unit.right;
    const float reach = length(world);
    return reach > 0.0f ? world * (1.0f / reach) : world;
}

int32_t Character::write(DataStream& out) const
{
    FieldWriter fields(out);
    fields(moveBits_)(directionBits_)(orientation_)(eyeHeight_);
    fields.record(encoder_);
    fields.record(animator_);
    // The last cell is not stored. The count is part of the record and must match the array in
    // read().
    for (size_t i = 0; i < 8; ++i)
        fields(speeds_[i]);
    for (const std::string& handler : handlers_)
        writeControllerText(fields, handler, static_cast<int32_t>(CHARACTER_NAME_LIMIT));
    return fields.result();
}

// The encoder and the animator are read directly into their members. The other values wait in
// locals until the whole record has been read and checked, so a failed read does not change them.
int32_t Character::read(DataStream& in)
{
    FieldReader fields(in, "character controller");
    uint32_t moveBits = 0;
    uint32_t directionBits = 0;
    Quaternion orientation;
    float eye = -1.0f;
    fields(moveBits)(directionBits)(orientation)(eye);
    fields.record(encoder_);
    fields.record(animator_);
    std::array<float, 8> speeds {};
    for (float& speed : speeds)
        fields(speed);
    std::array<std::string, HANDLER_COUNT> handlers;
    for (std::string& handler : handlers)
        readControllerText(fields, handler, static_cast<int32_t>(CHARACTER_NAME_LIMIT), "character event handler");
    if (fields.failed())
        return fields.result();
    const bool finite = std::isfinite(orientation.x) && std::isfinite(orientation.y) &&
        std::isfinite(orientation.z) && std::isfinite(orientation.w) &&
        std::all_of(speeds.begin(), speeds.end(), [](float v) { return std::isfinite(v); });
    if (!finite) {
        logger().error("Character [%s] record holds a number that is not one", modelName());
        return -1;
    }
    moveBits_ = moveBits;
    directionBits_ = directionBits;
    orientation_ = orientation;
    // A bad eye height does not fail the load, because the negative value simply makes eyeHeight()
    // ask the model again.
    eyeHeight_ = std::isfinite(eye) ? eye : -1.0f;
    std::copy(speeds.begin(), speeds.end(), speeds_.begin());
    handlers_ = std::move(handlers);
    // Buttons held when the record was saved must not keep acting after loading. The saved crouch,
    // item and always-run bits survive this call, which must follow the animator's read because it
    // writes idle into that control.
    clearDirectInput();
    return fields.result();
}

} // namespace kv
