/*
 * Runs the bookkeeping of a walk: which target is pursued, which state the walk is in, and what
 * happens when either changes. walkTo swaps the target and asks for WALK_BEGIN; setWalkState turns
 * such requests into the state really entered and posts events, and changeState commits it. stop
 * idles the animation control and drops the path object. The post functions take the handler name
 * from the owning Character and do nothing with the host when either is absent.
 */
#include "character/CharacterAnimator.h"

#include "character/Character.h"
#include "character/CharacterHost.h"
#include "character/ControllerHost.h"
#include "character/PathObject.h"
#include "core/log/Logger.h"
#include "core/script/ScriptEvent.h"
#include "model/Model.h"

#include <algorithm>

namespace kv {

namespace {

// Indexed by WalkState. A state added without a name here would leave a null pointer for
// walkStateName to return.
constexpr const char* WALK_STATE_NAMES[WALK_STATE_COUNT] = {
    "Disabled",
    "Wait command",
    "Begin walking",
    "Rotate 2 aim",
    "Walk far",
    "Walk near",
    "Walk close",
    "Aim position reached",
    "Rotate dest direction",
    "Execute action",
    "Done",
    "Skip walking",
    "update Orientation",
    "Rotate face aim",
    "state 14",
    "state 15",
};

} // namespace

const char* walkStateName(int32_t state)
{
    return state >= 0 && state < WALK_STATE_COUNT ? WALK_STATE_NAMES[state] : "unknown";
}

CharacterAnimator::CharacterAnimator(Character& owner)
    : model_(owner.model()), owner_(owner), control_(owner.model())
{
    (void)control_.setRulesMap(model_.dataName);
    control_.enable(false);
    control_.state.stance = AC_STANCE_STAND;
    control_.state.movement = AC_MOVEMENT_IDLE;
    control_.state.direction = AC_DIRECTION_NONE;
    control_.state.action = AC_ACTION_NONE;
    control_.state.look = AC_LOOK_MIDDLE;
}

CharacterAnimator::~CharacterAnimator() = default;

PathObject* CharacterAnimator::pathObject() const
{
    return pathObject_ == 0 ? nullptr : characterHost().pathObject(pathObject_);
}

void CharacterAnimator::deletePathObject()
{
    if (pathObject_ == 0)
        return;
    characterHost().deletePathObject(model_, pathObject_);
    // With the link at zero a second call returns at once, which walkTo and release rely on when
    // stop() has already been here.
    pathObject_ = 0;
}

int32_t CharacterAnimator::currentKind() const
{
    return control_.state.action != AC_ACTION_NONE ? AC_KIND_ACTION : AC_KIND_STANCE;
}

float CharacterAnimator::blendTime() const { return control_.ruleBlend[static_cast<size_t>(currentKind())]; }

float CharacterAnimator::remainingTime() const
{
    return control_.rulePlayTime[static_cast<size_t>(currentKind())];
}

// Only marks a change; the caller must apply the rules afterwards, as stop() does. Movement goes
// through AnimControl::setMovement without the validity check below. For the other kinds an
// invalid value is logged and the old one stays.
void CharacterAnimator::setControl(int32_t kind, int32_t value)
{
    AnimControlState& s = control_.state;
    if (kind == AC_KIND_MOVEMENT) {
        if (s.movement != value)
            (void)AnimControl::setMovement(s, value);
        return;
    }
    int32_t* field = kind == AC_KIND_STANCE ? &s.stance
        : kind == AC_KIND_DIRECTION         ? &s.direction
        : kind == AC_KIND_ACTION            ? &s.action
                                            : &s.look;
    if (!animControlValueValid(kind, value)) {
        logger().error("invalid animation state AC_%s value", kind == AC_KIND_STANCE ? "STANCE"
                : kind == AC_KIND_DIRECTION                                         ? "DIRECTION"
                : kind == AC_KIND_ACTION                                            ? "ACTION"
                                                                                    : "LOOK");
        return;
    }
    if (*field != value) {
        *field = value;
        s.changeFlags |= AnimControlState::CHANGED;
    }
}

void CharacterAnimator::changeState(int32_t state)
{
    if (characterHost().animatorLog())
        logger().info("Character [%s] animator :  (%s)->(%s)", model_.name().c_str(), walkStateName(state_),
            walkStateName(state));
    // The sequence now playing is charged for the time spent in the old state: 1.5 seconds left
    // after 0.4 in the state becomes 1.1. The floor at zero covers a state that lasted longer than
    // the sequence. This must precede the reset of the time.
    float& remaining = control_.rulePlayTime[static_cast<size_t>(currentKind())];
    remaining = std::max(0.0f, remaining - static_cast<float>(timeInState_));
    timeInState_ = 0.0;
    state_ = state;
}

void CharacterAnimator::setWalkState(int32_t state)
{
    // Asking for the present state does nothing, so a repeated WALK_NEAR does not post its event
    // twice.
    if (state == state_)
        return;
    switch (state) {
    case WALK_BEGIN:
        // A new command during a walk does not start over: a turn goes on with its time running,
        // and a character walking far or near continues in WALK_FAR.
        if (state_ == WALK_ROTATE_TO_AIM)
            state = WALK_ROTATE_TO_AIM;
        else if (state_ == WALK_FAR || state_ == WALK_NEAR)
            state = WALK_FAR;
        break;
    case WALK_NEAR:
        postBeforeFinish();
        break;
    case WALK_SKIP:
        // postFinished calls stop(), which enters this function again and moves to
        // WALK_WAIT_COMMAND. The outer call then still changes to WALK_SKIP, so from WALK_DONE the
        // states run 10, 1, 11.
        postFinished();
        break;
    case WALK_ROTATE_FACE_AIM:
        postBeforeFinish();
        // WALK_ROTATE_FACE_AIM is only a request and is never stored here: it posts the event and
        // stands for having reached the aim.
        state = WALK_AIM_REACHED;
        break;
    case WALK_FACE_REQUEST:
        // Only a finished walk, in WALK_SKIP, takes up the request. In other states it maps to the
        // present state and is dropped.
        state = state_ == WALK_SKIP ? WALK_FACE_IDLE : state_;
        break;
    default:
        break;
    }
    if (state != state_)
        changeState(state);
}

void CharacterAnimator::stop(int32_t state)
{
    // The idle values are written and applied between enabling and disabling, so the control ends
    // up disabled. The target is kept; callers that want it gone reset it themselves.
    if (walking()) {
        control_.enable(true);
        setControl(AC_KIND_ACTION, AC_ACTION_NONE);
        setControl(AC_KIND_MOVEMENT, AC_MOVEMENT_IDLE);
        setControl(AC_KIND_DIRECTION, AC_DIRECTION_NONE);
        (void)control_.applyRules();
        control_.enable(false);
    }
    setWalkState(state);
    deletePathObject();
}

bool CharacterAnimator::finishAction()
{
    if (state_ != WALK_EXECUTE_ACTION)
        return false;
    postActionDone();
    setWalkState(WALK_DONE);
    return true;
}

bool CharacterAnimator::walkTo(const std::string& text, ControllerTargetType kind, float radius, float distance,
    bool random)
{
    // Must be read before the reset, since the None case needs to know whether the walk had a
    // target to stop.
    const bool hadTarget = target_ != nullptr;
    target_.reset();
    if (characterHost().animatorLog())
        logger().info("Controller[%s]: go to [%s]", model_.name().c_str(),
            kind == ControllerTargetType::None ? "none" : text.c_str());
    ControllerHost* host = owner_.host();
    switch (kind) {
    case ControllerTargetType::None:
        if (walking() && hadTarget)
            stop(WALK_WAIT_COMMAND);
        if (state_ != WALK_WAIT_COMMAND)
            setWalkState(WALK_WAIT_COMMAND);
        deletePathObject();
        return true;
    case ControllerTargetType::Waypoint:
        target_ = makeWaypointTarget(text, host);
        deletePathObject();
        break;
    case ControllerTargetType::Trajectory:
        target_ = makeTrajectoryTarget(text, random, host);
        deletePathObject();
        break;
    case ControllerTargetType::DirectWaypoint:
        target_ = makeDirectWaypointTarget(text, host);
        deletePathObject();
        break;
    case ControllerTargetType::Follow:
        target_ = makeFollowTarget(text, radius, distance, host);
        break;
    default:
        // The old target is already gone at this point, while the walk state and the path object
        // stay as they were.
        return logger().error("Invalid character animation go() function call.");
    }
    setWalkState(WALK_BEGIN);
    return true;
}

void CharacterAnimator::release()
{
    deletePathObject();
    // This also covers a walk that is still running, so the control is left idle before the target
    // goes.
    if (walking())
        stop(WALK_WAIT_COMMAND);
    target_.reset();
    setWalkState(WALK_DISABLED);
}

void CharacterAnimator::postBeforeFinish()
{
    const std::string& handler = owner_.handler(Character::HANDLER_BEFORE_MOVE_DONE);
    ControllerHost* host = owner_.host();
    if (handler.empty() || !host)
        return;
    ScriptEvent event = makeControllerEvent(handler, model_.name());
    host->postEvent("CharacterAnimator.onBeforeFinish", event);
    // Posting does not end this function's hold on the event, so it is released here.
    event.release();
}

void CharacterAnimator::postActionDone()
{
    const std::string& handler = owner_.handler(Character::HANDLER_ACTION_DONE);
    ControllerHost* host = owner_.host();
    if (handler.empty() || !host)
        return;
    std::string source = "none";
    // Without a target both texts stay "none"; a target with an invalid action reports "unknown"
    // instead.
    std::string action = "none";
    if (target_) {
        source = target_->getSourceText();
        const int32_t value = target_->getAction();
        action = animControlValueValid(AC_KIND_ACTION, value) ? animControlValueName(AC_KIND_ACTION, value)
                                                              : "unknown";
    }
    ScriptEvent event = makeControllerEvent(handler, "onActionDone", model_.name(), source, action);
    host->postEvent("CharacterAnimator.onBeforeFinish", event);
    event.release();
}

void CharacterAnimator::postFinished()
{
    const std::string& handler = owner_.handler(Character::HANDLER_MOVE_DONE);
    ControllerHost* host = owner_.host();
    // No early return here, unlike in the other two post functions: the walk must be stopped even
    // when nobody listens.
    if (!handler.empty() && host) {
        ScriptEvent event =
            makeControllerEvent(handler, "onMoveDone", model_.name(), target_ ? target_->getSourceText() : "none");
        host->postEvent("CharacterAnimator.onFinished", event);
        event.release();
    }
    stop(WALK_WAIT_COMMAND);
}

} // namespace kv
