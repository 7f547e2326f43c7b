// The swim state machine of a boat: it owns the boat's target, the boat's
// path object in the scene and the model's animation control. Each update
// asks the target for a new aim and searches a path to it, then runs the
// step of the current state: turn toward the aim, swim far, swim near, turn
// to the final facing, perform the target's action, and tell the scripts.
// Turning and swimming go through the controller's encoder; stance,
// movement, direction and action go to the animation control, whose rules
// play the matching animations.
#pragma once

#include "character/ControllerTarget.h"
#include "core/math/PoseMatrix.h"
#include "core/math/Vector3.h"
#include "model/anim/AnimControl.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace kv {

class BoatControl;
class CurrentTime;
class DataStream;
class PathObject;

enum BoatState : int32_t {
    BOAT_DISABLED = 0,
    BOAT_WAIT_COMMAND = 1,
    BOAT_BEGIN_SWIMMING = 2,
    BOAT_ROTATE_TO_AIM = 3,
    BOAT_SWIM = 4,
    BOAT_SWIM_NEAR = 5,
    BOAT_AIM_REACHED = 6,
    BOAT_ROTATE_DEST = 7,
    BOAT_EXECUTE_ACTION = 8,
    BOAT_DONE = 9,
    BOAT_SKIP_SWIMMING = 10,
    BOAT_STATE_11 = 11,
    BOAT_STATE_12 = 12,
    // A finished boat whose goal moved turns to the new facing as in 7.
    BOAT_GOAL_MOVED = 13,
    BOAT_STATE_COUNT = 14,
};

// "Disabled", "Wait command", ... "Skip swimming"; the nameless states are
// "state 11" and so on, anything else "unknown".
std::string boatStateName(int32_t state);

class BoatAnimator {
public:
    // A target follows in the record.
    static constexpr uint32_t FLAG_HAS_TARGET = 0x400;
    // The farthest cells a boat's path search links.
    static constexpr float PATH_SEARCH_LIMIT = 50.0f;

    // State Disabled, no target, no path object; the animation control made
    // disabled with the rules map of the model's data, stance stand and look
    // middle.
    explicit BoatAnimator(BoatControl& controller);
    ~BoatAnimator();
    BoatAnimator(const BoatAnimator&) = delete;
    BoatAnimator& operator=(const BoatAnimator&) = delete;

    // A new target of the kind (the old one goes first): WAYPOINT from the
    // text, FOLLOW from the object name and the radius and distance; none
    // and any other kind leave the boat without one. WORLD and LOCAL are
    // refused ("Invalid character animation go() function call.", false,
    // state unchanged). Otherwise the state becomes Begin swimming (Rotate 2
    // aim stays) and the answer is true.
    bool swimTo(ControllerTargetType kind, const std::string& text, float radius, float distance);
    // Idle animation values applied once, the control disabled, then the
    // state.
    void stop(int32_t state);
    // A change of state restarts its time; Begin swimming does not interrupt
    // Rotate 2 aim.
    void setState(int32_t state);
    // Deletes the path object, stops a swim in progress, drops the target
    // and disables the animator.
    void release();
    // Only in Execute action: tells the scripts the action is done and
    // skips on; false in any other state.
    bool finishAction();
    // While swimming: the model's pose one unit ahead along the way the path
    // looks (the model's own facing when there is no path object or the path
    // looks backward).
    bool eyePose(PoseMatrix& out) const;
    // The frame's step; false in Done.
    bool update(const CurrentTime& time);

    // State, flags, the target when there is one, time in state, the path
    // object's link, three reserved floats and the animation control. Reading
    // first lets go of the current swim; a state outside 0..13 is refused
    // (-1, logged).
    [[nodiscard]] int32_t write(DataStream& stream) const;
    [[nodiscard]] int32_t read(DataStream& stream);

    int32_t state() const { return state_; }
    double timeInState() const { return timeInState_; }
    const ControllerTarget* target() const { return target_.get(); }
    bool swimming() const { return state_ > BOAT_WAIT_COMMAND && target_ != nullptr; }
    uint32_t pathObjectLink() const { return pathObject_; }
    AnimControl& animControl() { return control_; }
    const AnimControl& animControl() const { return control_; }

    // The animation value of a kind, changed (and marked) only when it
    // differs; a value outside its table is logged ("invalid animation
    // state AC_<KIND> value") and not written.
    void setControlValue(int32_t kind, int32_t value);

private:
    // Starts a state from inside the steps: no rule but the restart of its
    // time.
    void enterState(int32_t state);
    PathObject* pathObject() const;
    void planStep(const CurrentTime& time);
    // The state's step with the aim, the distance left and the way to move.
    void stepState(double step, const PoseMatrix& aim, float remaining, const Vector3& moveDirection);
    void clearMotion();
    void postBeforeFinish();
    void postActionDone();
    void postFinished();

    BoatControl* controller_;
    std::unique_ptr<ControllerTarget> target_;
    int32_t state_ = BOAT_DISABLED;
    double timeInState_ = 0.0;
    uint32_t pathObject_ = 0;
    std::array<float, 3> reserved_ {};
    AnimControl control_;
    uint32_t flags_ = 0;
};

// The signed horizontal angle (radians, within -pi..pi) that turns `facing`
// to `desired`: positive turns left. A desired direction without a
// horizontal part gives 0.
float boatTurnAngle(const Vector3& facing, const Vector3& desired);

} // namespace kv
