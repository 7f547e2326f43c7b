/*
 * Steers a boat to a target with a state machine that is advanced at most one state handler per
 * update. swimTo() makes the target and asks for the start; each update() then lets planStep()
 * refresh the path and its final pose, measures the remaining distance and direction, and hands
 * them to stepState(). The states write animation control values and push turns and moves into the
 * controller's encoder, and the animation rules are applied after them. Progress is reported as
 * script events through the host, for the handlers the controller names. state_, timeInState_,
 * target_ and the path object's id are what the methods share, and write() and read() carry them
 * through a saved stream.
 */
#include "character/BoatAnimator.h"

#include "character/BoatControl.h"
#include "character/BoatSettings.h"
#include "character/ControllerHost.h"
#include "character/PathObject.h"
#include "core/log/Logger.h"
#include "core/math/MathFields.h"
#include "core/script/ScriptEvent.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"
#include "core/time/CurrentTime.h"
#include "model/Model.h"

#include <cmath>

namespace kv {

namespace {

constexpr const char* BOAT_ANIMATOR_RECORD = "boat animator record";
constexpr float BOAT_DEGREES_TO_RADIANS = 0.017453292f;
// The heading of a direction is measured with these rounded constants.
constexpr float BOAT_HALF_TURN = 1.57075f;
// Three values that belong together: 1.57075 is half of 3.1415 and 6.283 is twice it.
constexpr float BOAT_PI_ROUNDED = 3.1415f;
constexpr float BOAT_FULL_TURN_ROUNDED = 6.283f;
// The finer value serves boatTurnAngle(), which wraps the difference of two headings.
constexpr float BOAT_PI = 3.14159265f;
// The path search starts and ends this far above the model and the aim.
constexpr float BOAT_CELL_RAISE = 0.5f;

// Indexed by the state's number, so the order here has to follow the state constants.
constexpr const char* BOAT_STATE_NAMES[] = {
    "Disabled",
    "Wait command",
    "Begin swimming",
    "Rotate 2 aim",
    "Swim",
    "SwimNear",
    "Aim position reached",
    "Rotate dest direction",
    "Execute action",
    "Done",
    "Skip swimming",
};

// Kinds without a case of their own, unknown ones included, are reported with the look text.
const char* boatKindError(int32_t kind)
{
    switch (kind) {
    case AC_KIND_STANCE:
        return "invalid animation state AC_STANCE value";
    case AC_KIND_MOVEMENT:
        return "invalid animation state AC_MOVEMENT value";
    case AC_KIND_DIRECTION:
        return "invalid animation state AC_DIRECTION value";
    case AC_KIND_ACTION:
        return "invalid animation state AC_ACTION value";
    default:
        return "invalid animation state AC_LOOK value";
    }
}

// Null for movement and for unknown kinds. setControlValue() deals with movement before it asks
// here, since movement is set through AnimControl.
int32_t* boatControlField(AnimControlState& state, int32_t kind)
{
    switch (kind) {
    case AC_KIND_STANCE:
        return &state.stance;
    case AC_KIND_DIRECTION:
        return &state.direction;
    case AC_KIND_ACTION:
        return &state.action;
    case AC_KIND_LOOK:
        return &state.look;
    default:
        return nullptr;
    }
}

// Drops the height and scales to length 1: (3, 5, 4) becomes (0.6, 0, 0.8). A vertical or zero
// vector has no horizontal direction and gives zero instead of a division by zero.
Vector3 boatFlatUnit(Vector3 v)
{
    v.y = 0.0f;
    const float reach = length(v);
    return reach > 0.0f ? v * (1.0f / reach) : Vector3 {};
}

// A horizontal direction's heading: -atan2(-x, -z), wrapped by whole turns.
float boatHeading(const Vector3& v)
{
    float angle = 0.0f;
    // With z at zero the heading depends on the sign of x alone, and a zero vector gets heading 0.
    if (v.z == 0.0f)
        angle = v.x > 0.0f ? BOAT_HALF_TURN : (v.x < 0.0f ? -BOAT_HALF_TURN : 0.0f);
    else
        angle = -std::atan2(-v.x, -v.z);
    // The rounded limit lies just under pi, so a direction straight along +z is wrapped: (0, 0, 1)
    // gives 3.14159, which becomes about -3.14141.
    if (angle > BOAT_PI_ROUNDED)
        angle -= BOAT_FULL_TURN_ROUNDED;
    else if (angle < -BOAT_PI_ROUNDED)
        angle += BOAT_FULL_TURN_ROUNDED;
    return angle;
}

// A path object has a destination once a path was found for it: before
// that its final pose is nothing to aim at.
bool boatPathHasPose(const PathObject& path)
{
    return (path.flags & (PathObject::FLAG_VISIBLE | PathObject::FLAG_POINTS_BUILT)) != 0;
}

} // namespace

std::string boatStateName(int32_t state)
{
    if (state >= 0 && state < static_cast<int32_t>(std::size(BOAT_STATE_NAMES)))
        return BOAT_STATE_NAMES[state];
    // A valid state beyond the end of the name table is shown by its number.
    if (state >= 0 && state < BOAT_STATE_COUNT)
        return "state " + std::to_string(state);
    return "unknown";
}

// The signed turn from facing to desired, in radians and at most half a turn either way. Positive
// means left to the states that use it. From heading 3 to heading -3 the raw difference is -6,
// which wraps to about 0.283, the short way round.
float boatTurnAngle(const Vector3& facing, const Vector3& desired)
{
    const Vector3 want = boatFlatUnit(desired);
    // No desired direction counts as already aligned, so a rotating state ends instead of turning
    // towards heading 0.
    if (lengthSquared(want) == 0.0f)
        return 0.0f;
    float difference = boatHeading(want) - boatHeading(boatFlatUnit(facing));
    while (difference > BOAT_PI)
        difference -= 2.0f * BOAT_PI;
    while (difference < -BOAT_PI)
        difference += 2.0f * BOAT_PI;
    return difference;
}

BoatAnimator::BoatAnimator(BoatControl& controller) : controller_(&controller), control_(controller.model())
{
    Model& model = controller.model();
    (void)control_.setRulesMap(model.dataName);
    // The animation control stays off until stepState() or stop() switches it on.
    control_.enable(false);
    control_.state.stance = AC_STANCE_STAND;
    control_.state.look = AC_LOOK_MIDDLE;
}

BoatAnimator::~BoatAnimator() = default;

// The states set their animation values through here. An invalid value is logged and leaves the
// old one in place.
void BoatAnimator::setControlValue(int32_t kind, int32_t value)
{
    if (!animControlValueValid(kind, value)) {
        logger().error("%s", boatKindError(kind));
        return;
    }
    if (kind == AC_KIND_MOVEMENT) {
        (void)AnimControl::setMovement(control_.state, value);
        return;
    }
    int32_t* field = boatControlField(control_.state, kind);
    // The states repeat the same values every frame; leaving early on an equal value keeps the
    // change flag for real changes.
    if (!field || *field == value)
        return;
    *field = value;
    control_.state.changeFlags |= AnimControlState::CHANGED;
}

bool BoatAnimator::swimTo(ControllerTargetType kind, const std::string& text, float radius, float distance)
{
    // The old target goes before the kind is looked at, so a refused call also ends the previous
    // order: without a target update() runs no state.
    target_.reset();
    ControllerHost* host = controller_->host();
    switch (kind) {
    case ControllerTargetType::Waypoint:
        target_ = makeWaypointTarget(text, host);
        break;
    case ControllerTargetType::Follow:
        target_ = makeFollowTarget(text, radius, distance, host);
        break;
    case ControllerTargetType::World:
    case ControllerTargetType::Local:
        return logger().error("Invalid character animation go() function call.");
    default:
        break;
    }
    // Through setState(), so a boat that is already turning to its aim is not started over.
    setState(BOAT_BEGIN_SWIMMING);
    return true;
}

// Brings the animation to rest and then leaves the boat in the given state. The control is on just
// long enough for the idle values to go through the rules; the order of enable, set, apply and
// disable matters.
void BoatAnimator::stop(int32_t state)
{
    control_.enable(true);
    setControlValue(AC_KIND_ACTION, AC_ACTION_NONE);
    setControlValue(AC_KIND_MOVEMENT, AC_MOVEMENT_IDLE);
    setControlValue(AC_KIND_DIRECTION, AC_DIRECTION_NONE);
    (void)control_.applyRules();
    control_.enable(false);
    setState(state);
}

void BoatAnimator::setState(int32_t state)
{
    if (state == state_)
        return;
    // planStep() asks for a start each time it finds a path. Without this guard, a target that
    // asks for a new path every frame would keep sending the boat back to the start and it would
    // never finish turning.
    if (state == BOAT_BEGIN_SWIMMING && state_ == BOAT_ROTATE_TO_AIM)
        return;
    enterState(state);
}

// Changes state without the guard of setState(). Entering the current state again leaves its clock
// running. update() adds the step after the states have run, so a state entered during a frame
// ends that frame with one step on its clock.
void BoatAnimator::enterState(int32_t state)
{
    if (state == state_)
        return;
    state_ = state;
    timeInState_ = 0.0;
}

// The path object is held by id and looked up at each use, with 0 for none. The result can be null
// even for a set id, when there is no host or the host no longer knows it.
PathObject* BoatAnimator::pathObject() const
{
    ControllerHost* host = controller_->host();
    return pathObject_ != 0 && host ? host->pathObject(pathObject_) : nullptr;
}

// Gives up the path object and the target and switches the boat off. Without a host the id is
// merely forgotten.
void BoatAnimator::release()
{
    if (pathObject_ != 0) {
        if (ControllerHost* host = controller_->host())
            (void)host->deletePathObject(pathObject_);
        pathObject_ = 0;
    }
    if (swimming())
        stop(BOAT_WAIT_COMMAND);
    target_.reset();
    // Set directly, after stop() has left its own state behind, so the result is disabled in
    // either case.
    state_ = BOAT_DISABLED;
    timeInState_ = 0.0;
}

// Ends the action early or on time; outside the action state it does nothing and returns false.
// The event goes out first, then the next update() closes the order in the skip state.
bool BoatAnimator::finishAction()
{
    if (state_ != BOAT_EXECUTE_ACTION)
        return false;
    postActionDone();
    enterState(BOAT_SKIP_SWIMMING);
    return true;
}

// Gives the boat's pose with the origin moved ahead along the ground and the rotation unchanged.
// There is no such pose while the boat is disabled, idle or without a target.
bool BoatAnimator::eyePose(PoseMatrix& out) const
{
    if (state_ == BOAT_DISABLED || !target_ || control_.state.movement == AC_MOVEMENT_IDLE)
        return false;
    PoseMatrix pose;
    (void)controller_->model().getWorldPose(pose);
    const Vector3 facing = boatFlatUnit(pose.rotation.row[0]);
    Vector3 ahead = facing;
    if (const PathObject* path = pathObject()) {
        const Vector3 look = boatFlatUnit(path->lookDirection);
        // The path's look direction is used only within a quarter turn of the bow. Facing (1, 0,
        // 0) with look (0.6, 0, 0.8) gives 0.6, so the look is taken; a look behind the boat falls
        // back to the facing.
        if (dot(look, facing) >= 0.0f)
            ahead = look;
    }
    out = pose;
    out.origin += ahead;
    return true;
}

void BoatAnimator::clearMotion() { controller_->encoder().clearMotion(); }

// Sent when the boat has turned to its aim and is about to swim, or at the start when the aim is
// near enough to skip the swim. A new path found on the way restarts the boat, so one order can
// send this more than once.
void BoatAnimator::postBeforeFinish()
{
    const std::string& handler = controller_->handler(BoatControl::EVENT_BEFORE_MOVE_DONE);
    ControllerHost* host = controller_->host();
    if (handler.empty() || !host)
        return;
    ScriptEvent event = makeControllerEvent(handler, controller_->model().name());
    host->postEvent("BoatAnimator.onBeforeFinish", event);
}

void BoatAnimator::postActionDone()
{
    const std::string& handler = controller_->handler(BoatControl::EVENT_ACTION_DONE);
    ControllerHost* host = controller_->host();
    if (handler.empty() || !host)
        return;
    // Without a target both words stay "none"; an action value with no name is sent as "unknown".
    std::string name = "none";
    std::string action = "none";
    if (target_) {
        name = target_->getName();
        const int32_t value = target_->getAction();
        const char* known = animControlValueName(AC_KIND_ACTION, value);
        action = known[0] != '\0' ? known : "unknown";
    }
    ScriptEvent event = makeControllerEvent(handler, controller_->model().name(), name, action);
    host->postEvent("BoatAnimator.onBeforeFinish", event);
}

void BoatAnimator::postFinished()
{
    const std::string& handler = controller_->handler(BoatControl::EVENT_MOVE_DONE);
    ControllerHost* host = controller_->host();
    if (handler.empty() || !host)
        return;
    ScriptEvent event = makeControllerEvent(handler, controller_->model().name());
    host->postEvent("BoatAnimator.onFinished", event);
}

// Keeps the path object alive and its goal current, once per update and before the states run. The
// caller has checked that target_ is set.
void BoatAnimator::planStep(const CurrentTime& time)
{
    ControllerHost* host = controller_->host();
    if (!host)
        return;
    PathObject* path = pathObject();
    if (!path) {
        // A link that no longer resolves is as good as none.
        pathObject_ = host->createPathObject(controller_->model().name());
        path = pathObject();
        // If even the new object cannot be found, this step is left out and the next update()
        // tries again.
        if (!path)
            return;
    }
    // Copied before setPose() below can replace it, because the target is asked about the goal the
    // boat had until now.
    const PoseMatrix lastGoal = path->finalPose;
    if (!path->path.empty() && path->pointCount() == 0)
        (void)path->buildPoints();

    PoseMatrix current;
    (void)controller_->model().getWorldPose(current);
    // Counts only turning to the aim and the two swim states as swimming; the start and the final
    // turn do not.
    const bool notSwimming = state_ != BOAT_ROTATE_TO_AIM && state_ != BOAT_SWIM && state_ != BOAT_SWIM_NEAR;
    PoseMatrix aim = current;
    bool pathSet = false;
    if (target_->evaluate(time, aim, current, lastGoal, notSwimming)) {
        // The raise is for the cell search alone: a boat at height 2 is looked up at 2.5, while
        // setPose() gets the aim at its true height.
        const Vector3 raise {0.0f, BOAT_CELL_RAISE, 0.0f};
        const Vector3 from = current.origin + raise;
        const GridCellRef start = path->findCellAt(from);
        const GridCellRef goal = path->findTargetCell(from, aim.origin + raise);
        // The new aim and the restart depend on both cells and a path being found. If one is
        // missing, the path object does not receive the new aim and the state stays as it was.
        if (start != 0 && goal != 0 && path->computePath(start, goal, PATH_SEARCH_LIMIT)) {
            (void)path->setPose(aim);
            setState(BOAT_BEGIN_SWIMMING);
            pathSet = true;
        }
    }
    const bool force = !pathSet && state_ == BOAT_GOAL_MOVED;
    // Only a finished boat turns to a goal that moved.
    if (target_->adjustGoal(path->finalPose, current, force) && state_ == BOAT_DONE)
        enterState(BOAT_GOAL_MOVED);
}

// One frame of the boat: plan, measure, run the state, apply the animation rules. False means that
// the boat is done.
bool BoatAnimator::update(const CurrentTime& time)
{
    const double step = time.game.delta;
    // Cleared first, so a frame in which no state runs does not keep the mark of the frame before.
    controller_->encoder().hasMotion = false;
    if (state_ != BOAT_DISABLED && target_) {
        planStep(time);
        const PathObject* path = pathObject();
        // Until a path object holds a destination there is nothing to swim
        // to: the states wait.
        const bool aimKnown = path && boatPathHasPose(*path);
        // Relies on the order of the state numbers: those up to the wait state need no
        // destination, the later ones do.
        if (state_ <= BOAT_WAIT_COMMAND || aimKnown) {
            PoseMatrix current;
            (void)controller_->model().getWorldPose(current);
            // With no destination the boat's own pose is the aim, so the distance comes out as
            // zero.
            const PoseMatrix aim = aimKnown ? path->finalPose : current;
            float remaining = 0.0f;
            Vector3 moveDirection;
            PathObject* steering = pathObject();
            // A visible path gives both the distance and the direction by its own steering;
            // otherwise the boat heads straight for the aim.
            if (steering && (steering->flags & PathObject::FLAG_VISIBLE) != 0) {
                remaining = steering->steer(current.origin);
                moveDirection = steering->moveDirection;
            } else {
                Vector3 toward = aim.origin - current.origin;
                // Height does not count as distance: from (0, 1, 0) to (3, 9, 4) there are 5 units
                // left.
                toward.y = 0.0f;
                remaining = length(toward);
                // Close to the aim the line towards it is too short to give a steady direction, so
                // the aim's own facing is used.
                moveDirection = remaining < boatSettings().distanceClose ? aim.rotation.row[0] : toward;
                moveDirection = boatFlatUnit(moveDirection);
            }
            setControlValue(AC_KIND_STANCE, AC_STANCE_STAND);
            stepState(step, aim, remaining, moveDirection);
        }
    }
    (void)control_.applyRules();
    // Added after the state has run, so the blend test in stepState() sees the time up to the
    // previous frame.
    timeInState_ += step;
    return state_ != BOAT_DONE;
}

// Runs the handler of the current state. A state entered here does its own work from the next
// update() on, which is why each handler sets all the control values it depends on.
void BoatAnimator::stepState(double step, const PoseMatrix& aim, float remaining, const Vector3& moveDirection)
{
    const BoatSettings& settings = boatSettings();
    BoatEncoder& encoder = controller_->encoder();
    const Vector3 turnAxis {0.0f, settings.stayTorquePower, 0.0f};
    PoseMatrix current;
    (void)controller_->model().getWorldPose(current);
    const Vector3 facing = current.rotation.row[0];

    if (state_ == BOAT_DISABLED) {
        control_.enable(false);
        return;
    }
    control_.enable(true);
    switch (state_) {
    case BOAT_WAIT_COMMAND:
        clearMotion();
        setControlValue(AC_KIND_ACTION, AC_ACTION_NONE);
        break;
    case BOAT_BEGIN_SWIMMING:
        clearMotion();
        setControlValue(AC_KIND_ACTION, AC_ACTION_NONE);
        setControlValue(AC_KIND_MOVEMENT, AC_MOVEMENT_IDLE);
        setControlValue(AC_KIND_DIRECTION, AC_DIRECTION_NONE);
        // An aim this near skips the first turn and the swim, but the boat still turns to the
        // final facing and carries out its action.
        if (remaining < settings.distanceSkip) {
            postBeforeFinish();
            enterState(BOAT_AIM_REACHED);
        } else {
            enterState(BOAT_ROTATE_TO_AIM);
        }
        break;
    case BOAT_ROTATE_TO_AIM: {
        const float angle = boatTurnAngle(facing, moveDirection);
        setControlValue(AC_KIND_ACTION, AC_ACTION_NONE);
        setControlValue(AC_KIND_MOVEMENT, AC_MOVEMENT_ROTATE);
        setControlValue(AC_KIND_DIRECTION, angle > 0.0f ? AC_DIRECTION_LEFT : AC_DIRECTION_RIGHT);
        clearMotion();
        encoder.turn(turnAxis, step, control_.state.direction, controller_->speed(BoatControl::TURN_RATE_CELL));
        // The angle was measured before this frame's turn. The setting is in degrees: 10 would
        // mean about 0.1745 radians.
        if (std::fabs(angle) < settings.firstAngleDegrees * BOAT_DEGREES_TO_RADIANS) {
            postBeforeFinish();
            enterState(BOAT_SWIM);
        }
        break;
    }
    case BOAT_SWIM:
    case BOAT_SWIM_NEAR: {
        const bool near = state_ == BOAT_SWIM_NEAR;
        // The swim has two stages with a limit each. With distanceNear 5 and distanceClose 1, a
        // boat 4 units away changes to the near stage and goes on until 1 unit is left. The frame
        // of a change issues no move.
        if (remaining <= (near ? settings.distanceClose : settings.distanceNear)) {
            enterState(near ? BOAT_AIM_REACHED : BOAT_SWIM_NEAR);
            break;
        }
        setControlValue(AC_KIND_ACTION, AC_ACTION_NONE);
        setControlValue(AC_KIND_MOVEMENT, controller_->isRun() ? AC_MOVEMENT_RUN : AC_MOVEMENT_WALK);
        setControlValue(AC_KIND_DIRECTION, AC_DIRECTION_FW);
        // The near stage scales the power: a swimPower of 2 with a swimNearPower of 0.5 pushes
        // with 1.
        const float power = settings.swimPower * (near ? settings.swimNearPower : 1.0f);
        encoder.move(moveDirection * power, step, control_.state.direction,
            controller_->speed(BoatControl::SWIM_SPEED_CELL));
        break;
    }
    // Lasts a single update: it halts the boat before the final turn begins.
    case BOAT_AIM_REACHED:
        setControlValue(AC_KIND_ACTION, AC_ACTION_NONE);
        setControlValue(AC_KIND_MOVEMENT, AC_MOVEMENT_IDLE);
        setControlValue(AC_KIND_DIRECTION, AC_DIRECTION_NONE);
        clearMotion();
        enterState(BOAT_ROTATE_DEST);
        break;
    case BOAT_ROTATE_DEST:
    case BOAT_GOAL_MOVED: {
        clearMotion();
        // The final turn is towards the facing of the goal, not towards the way there. A finished
        // boat whose goal moved joins here as well, so it goes through the action and the
        // finishing event again.
        const float angle = boatTurnAngle(facing, aim.rotation.row[0]);
        const float size = std::fabs(angle);
        setControlValue(AC_KIND_ACTION, AC_ACTION_NONE);
        if (size < settings.stopAngleDegrees * BOAT_DEGREES_TO_RADIANS) {
            setControlValue(AC_KIND_MOVEMENT, AC_MOVEMENT_IDLE);
            enterState(BOAT_EXECUTE_ACTION);
            break;
        }
        setControlValue(AC_KIND_MOVEMENT, AC_MOVEMENT_ROTATE);
        setControlValue(AC_KIND_DIRECTION, angle > 0.0f ? AC_DIRECTION_LEFT : AC_DIRECTION_RIGHT);
        // A wide turn waits for the turning animation to blend in.
        const bool blended = timeInState_ > control_.ruleBlend[AC_KIND_STANCE];
        // With finalAngleDegrees at 20 and a blend time of 0.3, a boat 15 degrees off turns at
        // once, while one 90 degrees off holds still until timeInState_ passes 0.3.
        if (size < settings.finalAngleDegrees * BOAT_DEGREES_TO_RADIANS || blended)
            encoder.turn(turnAxis, step, control_.state.direction, controller_->speed(BoatControl::TURN_RATE_CELL));
        break;
    }
    case BOAT_EXECUTE_ACTION: {
        clearMotion();
        setControlValue(AC_KIND_MOVEMENT, AC_MOVEMENT_IDLE);
        setControlValue(AC_KIND_DIRECTION, AC_DIRECTION_NONE);
        const int32_t action = target_->getAction();
        setControlValue(AC_KIND_ACTION, action);
        // An order without an action goes straight on, and no action event is sent.
        if (action == AC_ACTION_NONE) {
            enterState(BOAT_SKIP_SWIMMING);
            break;
        }
        // The action's animation ends within this frame: it is done.
        const float left = control_.rulePlayTime[AC_KIND_ACTION];
        // With 0.01 left and a step of 0.016 the action ends now. A play time of zero does not
        // count as ended; the action then goes on until a later frame meets the test or
        // finishAction() is called from elsewhere.
        if (left != 0.0f && left < step)
            (void)finishAction();
        break;
    }
    case BOAT_SKIP_SWIMMING:
        setControlValue(AC_KIND_MOVEMENT, AC_MOVEMENT_IDLE);
        setControlValue(AC_KIND_DIRECTION, AC_DIRECTION_NONE);
        setControlValue(AC_KIND_ACTION, AC_ACTION_NONE);
        postFinished();
        stop(BOAT_WAIT_COMMAND);
        // stop() has just put the boat into the wait state. Entering done afterwards is what makes
        // update() return false and lets planStep() notice a goal that moves later.
        enterState(BOAT_DONE);
        break;
    default:
        break;
    }
}

int32_t BoatAnimator::write(DataStream& stream) const
{
    // The flag is worked out from target_ at the time of writing, so it agrees with whether a
    // target part follows.
    const uint32_t flags = target_ ? (flags_ | FLAG_HAS_TARGET) : (flags_ & ~FLAG_HAS_TARGET);
    FieldWriter out(stream);
    out(state_)(flags);
    if ((flags & FLAG_HAS_TARGET) != 0)
        out.part([this](DataStream& s) { return writeControllerTarget(s, target_.get()); });
    // The order of the fields is the format: read() takes them in the same order.
    out(timeInState_)(pathObject_);
    for (const float value : reserved_)
        out(value);
    out.record(control_);
    return out.result();
}

// Replaces the animator with a saved one. The old path object and target are released first, so a
// failed read leaves the boat disabled and without a target.
int32_t BoatAnimator::read(DataStream& stream)
{
    release();
    FieldReader in(stream, BOAT_ANIMATOR_RECORD);
    int32_t state = 0;
    uint32_t flags = 0;
    in(state)(flags);
    if (in.failed())
        return in.result();
    // A state number outside the known range ends the read before anything is built from it.
    if (state < 0 || state >= BOAT_STATE_COUNT) {
        logger().error("Can't read %s: invalid swim state %i", BOAT_ANIMATOR_RECORD, state);
        return -1;
    }
    std::unique_ptr<ControllerTarget> target;
    if ((flags & FLAG_HAS_TARGET) != 0) {
        ControllerHost* host = controller_->host();
        in.part([&target, host](DataStream& s) { return readControllerTarget(s, target, host); });
    }
    double time = 0.0;
    uint32_t link = 0;
    std::array<float, 3> reserved {};
    in(time)(link);
    for (float& value : reserved)
        in(value);
    // Read straight into the member, unlike the other values, which wait in locals until the whole
    // record has been read.
    in.record(control_);
    if (in.failed())
        return in.result();
    state_ = state;
    flags_ = flags;
    target_ = std::move(target);
    timeInState_ = time;
    // Only the id is restored. If the host does not know it, planStep() makes a new path object.
    pathObject_ = link;
    reserved_ = reserved;
    return in.result();
}

} // namespace kv
