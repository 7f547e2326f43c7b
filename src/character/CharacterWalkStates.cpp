// The walk states' frame: planning (the target's aim or ready path turned
// into the path object's line), then the step of the current state.
#include "character/CharacterAnimator.h"

#include "character/Character.h"
#include "character/CharacterHost.h"
#include "character/CharacterSettings.h"
#include "character/PathObject.h"
#include "core/log/Logger.h"
#include "core/time/CurrentTime.h"
#include "model/Model.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kv {

namespace {

constexpr float WALK_DEGREES_TO_RADIANS = 0.017453292f;
// Below this the aim orientation is reached; below the second the turn is
// too small to play a turning animation for.
constexpr float WALK_ALIGNED_RADIANS = 0.0001f;
// Five degrees.
constexpr float WALK_TURN_ANIMATED_RADIANS = 0.0872665f;
// An aim this close (squared) to the model is moved ahead a little, so that
// the straight line has a length.
constexpr float WALK_AIM_TOO_CLOSE = 0.001f;
// The limit above is a squared length, so it stands for about 0.03 units; the nudge is a plain
// length of 0.01.
constexpr float WALK_AIM_NUDGE = 0.01f;
constexpr float WALK_PI = 3.14159265f;

Vector3 flatten(const Vector3& v) { return {v.x, 0.0f, v.z}; }

// A zero or non-finite vector comes back unchanged, so the result is not certain to have length
// one.
Vector3 normalizedOrSame(const Vector3& v)
{
    const float reach = length(v);
    return reach > 0.0f && std::isfinite(reach) ? v * (1.0f / reach) : v;
}

// A heading in -3.1415..3.1415 for a flat unit direction.
float walkHeading(const Vector3& d)
{
    float angle = d.z == 0.0f ? (d.x > 0.0f ? 1.57075f : -1.57075f) : -std::atan2(-d.x, -d.z);
    if (angle > 3.1415f)
        angle -= 6.283f;
    else if (angle < -3.1415f)
        angle += 6.283f;
    return angle;
}

// The controller of the model this one is linked to, when that is a
// controlled model: a linked model copies its animation instead of walking.
ModelController* parentController(const Model& model)
{
    if (model.parentLink.parent == 0)
        return nullptr;
    const GameObject* parent = model.parentLink.parent.objectIn(model.table());
    // The type is checked before the cast. A linked model without a controller gives null, and the
    // caller then walks by itself.
    return parent && parent->type() == OBJECT_MODEL ? static_cast<const Model*>(parent)->controller : nullptr;
}

} // namespace

// What one update works out once and hands through the state steps: the pose now, the pose to end
// in, and the flat direction and distance still to go.
struct CharacterAnimator::Frame {
    double delta = 0.0;
    PoseMatrix current {};
    PoseMatrix goal {};
    Vector3 direction;
    float distance = 0.0f;
    bool run = false;
};

// Returns the whole signed angle still to turn, while turned holds only this frame's share; the
// model itself is not moved. With speed 5 and delta 0.02 the limit is 0.1: facing heading 0 and
// wanting 1.57, it returns 1.57 and turned points at heading 0.1. If either direction has no flat
// part it returns 0 and the present facing.
float CharacterAnimator::turnToward(const Vector3& desired, float speed, double delta, Vector3& turned) const
{
    PoseMatrix pose;
    (void)model_.getWorldPose(pose);
    const Vector3 current = normalizedOrSame(flatten(pose.rotation.row[0]));
    const Vector3 wanted = flatten(desired);
    turned = current;
    if (!(length(wanted) > 0.0f) || !(length(current) > 0.0f))
        return 0.0f;
    const float from = walkHeading(current);
    float difference = walkHeading(normalizedOrSame(wanted)) - from;
    // Takes the short way round: from 3.0 to -3.0 the difference is -6.0, which becomes about
    // 0.28.
    while (difference > WALK_PI)
        difference -= 2.0f * WALK_PI;
    while (difference < -WALK_PI)
        difference += 2.0f * WALK_PI;
    const float limit = speed * static_cast<float>(delta);
    const float turn = std::clamp(difference, -limit, limit);
    turned = normalizedOrSame(Vector3 {std::sin(from + turn), 0.0f, -std::cos(from + turn)});
    return difference;
}

// A direction with no horizontal part is ignored and the model keeps its facing.
void CharacterAnimator::faceModel(const Vector3& direction)
{
    if (lengthSquared(flatten(direction)) > 0.0f)
        (void)model_.setDirection(direction);
}

// Needs target_ to be set. The target is asked three things in turn: evaluate for an aim to search
// a path to, planPath for a ready line, and adjustGoal for a change to the final pose. A line from
// planPath replaces one that evaluate led to in the same frame.
void CharacterAnimator::planStep(const CurrentTime& time)
{
    CharacterHost& host = characterHost();
    PathObject* path = pathObject();
    if (!path) {
        pathObject_ = host.createPathObject(model_);
        // The new link is looked up at once, since the host may fail to make the object. The link
        // then goes back to 0 and the next frame tries again.
        path = pathObject();
        if (!path) {
            pathObject_ = 0;
            return;
        }
    }
    PoseMatrix current;
    (void)model_.getWorldPose(current);
    if (!path->path.empty() && path->pointCount() == 0)
        (void)path->buildPoints();
    // Without any line the goal is where the model stands now.
    const PoseMatrix goal = path->pointCount() == 0 && path->path.empty() ? current : path->finalPose;

    // Taken before evaluate and planPath run, so the test further down uses the target's state at
    // the start of the step.
    const bool pending = target_->isPending();
    // Relies on the states from WALK_ROTATE_TO_AIM to WALK_CLOSE being numbered in a row.
    const bool notWalking = state_ < WALK_ROTATE_TO_AIM || state_ > WALK_CLOSE;
    bool pathSet = false;
    // A copy, so that aim_ changes only when the target accepts the new aim.
    PoseMatrix aim = aim_;
    if (target_->evaluate(time, aim, current, goal, notWalking)) {
        aim_ = aim;
        const GridCellRef start = path->findCellAt(current.origin);
        const GridCellRef end = path->findTargetCell(current.origin, aim_.origin);
        // With both cells the grid is searched. Without an end cell the model takes a straight
        // line to the aim. With an end but no start cell no path is set here.
        if (start != 0 && end != 0) {
            const bool follow = target_->getKind() == ControllerTargetType::Follow;
            const float limit =
                follow ? companionSettings().pathfindCompanionDistance : characterSettings().pathfindDistance;
            // Offered before the search, so a companion that finds no path still has its place
            // offered.
            if (follow) {
                Vector3 cell;
                if (path->getCellPosition(end, cell))
                    host.offerTeleportPoint(model_, cell, time.game.time);
            }
            if (path->computePath(start, end, limit)) {
                (void)path->setPose(aim_);
                setWalkState(WALK_BEGIN);
                pathSet = true;
            }
        } else if (end == 0) {
            if (lengthSquared(aim_.origin - current.origin) < WALK_AIM_TOO_CLOSE)
                aim_.origin += current.rotation.row[0] * WALK_AIM_NUDGE;
            (void)path->smoothPoints({current.origin, current.origin, aim_.origin}, -1.0f);
            (void)path->setPose(aim_);
            setWalkState(WALK_BEGIN);
            pathSet = true;
        }
    }
    std::vector<Vector3> points;
    if (target_->planPath(points, current, goal.origin, aim, static_cast<float>(path->pointCount()),
            static_cast<float>(path->pointIndex))) {
        aim_ = aim;
        (void)path->smoothPoints(points, -1.0f);
        (void)path->setPose(aim_);
        setWalkState(WALK_BEGIN);
        pathSet = true;
    }
    // A target that was pending and got no path this frame ends the walk.
    if (pending && !pathSet) {
        stop(WALK_WAIT_COMMAND);
        return;
    }
    // In WALK_SKIP a changed goal only needs a turn on the spot, so the walk states are passed
    // over.
    const bool force = !pathSet && state_ == WALK_FACE_IDLE;
    if (target_->adjustGoal(path->finalPose, current, force) && state_ == WALK_SKIP)
        setWalkState(WALK_FACE_IDLE);
}

// Plans first, then gathers the frame's values, then runs the state's step, because planning may
// change the path, the state and the target that the step uses.
bool CharacterAnimator::update(const CurrentTime& time)
{
    if (ModelController* parent = parentController(model_)) {
        parent->copyAnimControlTo(control_);
        (void)control_.applyRules();
        return true;
    }
    // Planning may stop the walk, which is why target_ is tested again below.
    if (target_)
        planStep(time);

    Frame frame;
    frame.delta = time.game.delta;
    (void)model_.getWorldPose(frame.current);
    PathObject* path = target_ ? pathObject() : nullptr;
    if (path && !path->path.empty() && path->pointCount() == 0)
        (void)path->buildPoints();
    const bool hasLine = path && (path->pointCount() != 0 || !path->path.empty());
    const bool idle = state_ == WALK_DISABLED || state_ == WALK_WAIT_COMMAND || state_ == WALK_SKIP;
    if (idle || !target_ || !hasLine) {
        // Only WALK_FACE_IDLE goes on without a target or a line; other states drop to WALK_SKIP.
        // This return leaves the control rules and timeInState_ untouched.
        if (state_ != WALK_FACE_IDLE) {
            state_ = WALK_SKIP;
            return true;
        }
    }
    // Without a line the goal is the present pose, so a turn on the spot finds itself aligned at
    // once.
    frame.goal = hasLine ? path->finalPose : frame.current;
    if (!hasLine)
        frame.goal.origin = frame.current.origin;

    frame.run = owner_.isRun();
    if (target_) {
        bool run = frame.run;
        if (target_->updateRun(frame.current, run)) {
            // The target's choice is passed to the owner as well, so that its run state agrees
            // with this frame.
            owner_.takeRunFromTarget(run);
            frame.run = run;
        }
    }

    const CharacterSettings& settings = characterSettings();
    if (path && (path->flags & PathObject::FLAG_VISIBLE) != 0) {
        frame.distance = path->steer(frame.current.origin);
        // At distance 0 there is no way left to go, so the model turns to the goal's facing
        // instead.
        frame.direction = frame.distance == 0.0f ? flatten(frame.goal.rotation.row[0]) : path->moveDirection;
    } else {
        frame.direction = flatten(frame.goal.origin - frame.current.origin);
        frame.distance = length(frame.direction);
        // Within distanceClose, 0.15 by default, the goal's facing replaces the direction to such
        // a near point.
        if (frame.distance < settings.distanceClose)
            frame.direction = flatten(frame.goal.rotation.row[0]);
    }
    frame.direction = normalizedOrSame(frame.direction);

    // Holding an item wins over crouching.
    setControl(AC_KIND_STANCE, owner_.isItem() ? AC_STANCE_STAND_ITEM
            : owner_.isCrouch()                ? AC_STANCE_CROUCH
                                               : AC_STANCE_STAND);
    if ((flags_ & FLAG_READ) != 0) {
        flags_ &= ~FLAG_READ;
        // The start of the closing glide is not in the record. Set to the goal, it makes a walk
        // loaded in WALK_CLOSE finish at the goal.
        closeStart_ = frame.goal.origin;
    }
    step(frame);
    (void)control_.applyRules();
    // Added after the step, so the step compares its times with the time up to the previous frame.
    timeInState_ += frame.delta;
    return true;
}

// Several steps call the next state's step directly, so one update can pass through more than one
// state without losing a frame.
void CharacterAnimator::step(Frame& frame)
{
    MovementEncoder& encoder = owner_.encoder();
    switch (state_) {
    case WALK_BEGIN:
        encoder.clearTranslation();
        setControl(AC_KIND_ACTION, AC_ACTION_NONE);
        // With the default distanceSkip of 0.25, an aim 0.2 away is taken as reached. The
        // before-finish event is posted here because the walk states that would post it are passed
        // over.
        if (frame.distance < characterSettings().distanceSkip) {
            postBeforeFinish();
            changeState(WALK_AIM_REACHED);
        } else {
            setWalkState(WALK_ROTATE_TO_AIM);
        }
        break;
    case WALK_ROTATE_TO_AIM:
        stepRotateToAim(frame);
        break;
    case WALK_FAR:
        stepWalkFar(frame);
        break;
    case WALK_NEAR:
        stepWalkNear(frame);
        break;
    case WALK_CLOSE:
        stepWalkClose(frame);
        break;
    case WALK_AIM_REACHED:
        encoder.clearTranslation();
        setWalkState(WALK_ROTATE_DEST);
        stepRotateDest(frame);
        break;
    case WALK_ROTATE_DEST:
    case WALK_FACE_IDLE:
        stepRotateDest(frame);
        break;
    case WALK_EXECUTE_ACTION:
        stepExecuteAction(frame);
        break;
    case WALK_DONE:
        stepDone(frame);
        break;
    case WALK_UPDATE_ORIENTATION:
        stepUpdateOrientation();
        break;
    default:
        break;
    }
}

void CharacterAnimator::stepRotateToAim(Frame& frame)
{
    const CharacterSettings& settings = characterSettings();
    Vector3 turned;
    const float angle = turnToward(frame.direction, frame.run ? settings.angularStayRun : settings.angularStay,
        frame.delta, turned);
    owner_.encoder().clearTranslation();
    // The model holds its facing until the blend into the turning animation is over.
    if (static_cast<double>(blendTime()) < timeInState_)
        faceModel(turned);
    control_.enable(true);
    // The default of 5 degrees is about 0.087 radians; once the angle is below that, walking
    // starts in this same frame.
    if (std::fabs(angle) < settings.firstAnglePrecision * WALK_DEGREES_TO_RADIANS) {
        setWalkState(WALK_FAR);
        stepWalkFar(frame);
        return;
    }
    setControl(AC_KIND_ACTION, AC_ACTION_NONE);
    setControl(AC_KIND_MOVEMENT, AC_MOVEMENT_ROTATE);
    setControl(AC_KIND_DIRECTION, angle > 0.0f ? AC_DIRECTION_LEFT : AC_DIRECTION_RIGHT);
}

void CharacterAnimator::stepWalkFar(Frame& frame)
{
    const CharacterSettings& settings = characterSettings();
    Vector3 turned;
    (void)turnToward(frame.direction, frame.run ? settings.angularRun : settings.angularWalk, frame.delta, turned);
    if (frame.distance > settings.distanceNear) {
        control_.enable(true);
        setControl(AC_KIND_ACTION, AC_ACTION_NONE);
        setControl(AC_KIND_MOVEMENT, frame.run ? AC_MOVEMENT_RUN : AC_MOVEMENT_WALK);
        setControl(AC_KIND_DIRECTION, AC_DIRECTION_FW);
        faceModel(turned);
        return;
    }
    // Posted once, on the way into WALK_NEAR and before the state changes.
    if (state_ != WALK_NEAR)
        postBeforeFinish();
    changeState(WALK_NEAR);
    walkDirection_ = frame.direction;
    stepWalkNear(frame);
}

void CharacterAnimator::stepWalkNear(Frame& frame)
{
    const CharacterSettings& settings = characterSettings();
    MovementEncoder& encoder = owner_.encoder();
    walkDirection_ = frame.direction;
    // Root motion follows the line exactly and never passes the aim.
    encoder.setTranslation(frame.direction * std::min(length(encoder.translation()), frame.distance));
    if (frame.distance > settings.distanceClose) {
        Vector3 turned;
        (void)turnToward(frame.direction, frame.run ? settings.angularRun : settings.angularWalk, frame.delta,
            turned);
        faceModel(turned);
        control_.enable(true);
        setControl(AC_KIND_ACTION, AC_ACTION_NONE);
        setControl(AC_KIND_MOVEMENT, frame.run ? AC_MOVEMENT_RUN : AC_MOVEMENT_WALK);
        setControl(AC_KIND_DIRECTION, AC_DIRECTION_FW);
        return;
    }
    // The closing glide runs from this point, so it is stored before the state changes.
    closeStart_ = frame.current.origin;
    setWalkState(WALK_CLOSE);
    stepWalkClose(frame);
}

// The model plays idle while it glides the last stretch from closeStart_ to the goal over the
// blend time. At 0.1 of a 0.4 blend, f is 0.25 and the point lies a quarter of the way along.
void CharacterAnimator::stepWalkClose(Frame& frame)
{
    MovementEncoder& encoder = owner_.encoder();
    control_.enable(true);
    setControl(AC_KIND_ACTION, AC_ACTION_NONE);
    setControl(AC_KIND_MOVEMENT, AC_MOVEMENT_IDLE);
    setControl(AC_KIND_DIRECTION, AC_DIRECTION_NONE);
    encoder.setTranslation(Vector3 {});
    const double blend = blendTime();
    if (blend > 0.0 && timeInState_ < blend) {
        const float f = std::clamp(static_cast<float>(timeInState_ / blend), 0.0f, 1.0f);
        Vector3 goal = frame.goal.origin;
        // The goal takes the model's present height, so the height of the aim is not followed.
        goal.y = frame.current.origin.y;
        const Vector3 point = closeStart_ * (1.0f - f) + goal * f;
        // Measured from the present position each frame, so an earlier move that fell short is
        // made up.
        encoder.setTranslation(point - frame.current.origin);
        return;
    }
    setWalkState(WALK_AIM_REACHED);
}

// Turns on the spot to the goal's facing. From five degrees up it plays a left or right turn and
// waits for the blend before moving; below that it turns straight away without a direction. Once
// aligned, it starts the action in the same frame.
void CharacterAnimator::stepRotateDest(Frame& frame)
{
    const CharacterSettings& settings = characterSettings();
    owner_.encoder().clearTranslation();
    Vector3 turned;
    const float angle = turnToward(frame.goal.rotation.row[0],
        frame.run ? settings.angularStayRun : settings.angularStay, frame.delta, turned);
    const float size = std::fabs(angle);
    control_.enable(true);
    setControl(AC_KIND_ACTION, AC_ACTION_NONE);
    setControl(AC_KIND_MOVEMENT, size >= WALK_ALIGNED_RADIANS ? AC_MOVEMENT_ROTATE : AC_MOVEMENT_IDLE);
    if (size >= WALK_TURN_ANIMATED_RADIANS) {
        setControl(AC_KIND_DIRECTION, angle > 0.0f ? AC_DIRECTION_LEFT : AC_DIRECTION_RIGHT);
        if (static_cast<double>(blendTime()) < timeInState_)
            faceModel(turned);
    } else {
        setControl(AC_KIND_DIRECTION, AC_DIRECTION_NONE);
        faceModel(turned);
    }
    if (size < WALK_ALIGNED_RADIANS) {
        setWalkState(WALK_EXECUTE_ACTION);
        stepExecuteAction(frame);
    }
}

void CharacterAnimator::stepExecuteAction(Frame& frame)
{
    owner_.encoder().clearTranslation();
    // Removes the small angle that WALK_ALIGNED_RADIANS lets through.
    faceModel(frame.goal.rotation.row[0]);
    // The state stays as it is; unless a target is set before then, the next update finds none and
    // moves to WALK_SKIP.
    if (!target_)
        return;
    const int32_t action = target_->getAction();
    if (action == ControllerTarget::ACTION_DIRECT) {
        // Copied before stop, so that nothing is read from the target after the walk has ended.
        const std::string waypoint = target_->getName();
        stop(WALK_WAIT_COMMAND);
        (void)model_.setDirectControlTarget(waypoint, true);
        return;
    }
    control_.enable(true);
    setControl(AC_KIND_MOVEMENT, AC_MOVEMENT_IDLE);
    setControl(AC_KIND_DIRECTION, AC_DIRECTION_NONE);
    setControl(AC_KIND_ACTION, action);
    // With no action to play, the walk finishes in this frame.
    if (action == AC_ACTION_NONE) {
        setWalkState(WALK_UPDATE_ORIENTATION);
        stepUpdateOrientation();
        return;
    }
    const float remaining = remainingTime();
    // A remaining time of 0 does not end the action. Otherwise it ends once the time in this state
    // passes it, for example at 2.1 with 2.0 remaining.
    if (remaining != 0.0f && static_cast<double>(remaining) < timeInState_)
        (void)finishAction();
}

void CharacterAnimator::stepDone(Frame&)
{
    const float remaining = remainingTime();
    // Waits only while there is an action whose remaining time is still ahead; without a target it
    // moves on at once.
    if (target_ && target_->getAction() != AC_ACTION_NONE && remaining != 0.0f &&
        static_cast<double>(remaining) > timeInState_)
        return;
    setWalkState(WALK_UPDATE_ORIENTATION);
}

void CharacterAnimator::stepUpdateOrientation()
{
    // A walk already in WALK_SKIP does not post its finish again.
    if (state_ == WALK_SKIP)
        return;
    // Posted while the state is still the old one; WALK_SKIP follows.
    postFinished();
    changeState(WALK_SKIP);
}

} // namespace kv
