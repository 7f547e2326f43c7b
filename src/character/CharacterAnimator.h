// The part of a character that walks its model to a target. It owns the
// target, the path object the path search runs on, and the model's
// animation control, into which it writes stance, movement, direction and
// action every frame so that the rules play the walk, turn and action
// animations. A walk runs through the walk states: turn toward the path,
// walk far, walk near, walk close, reach the aim, turn to the aim's
// orientation, do the aim's action, finish. Scripts hear of the end of a
// walk through two events; near the end the animator steers the model's
// motion itself through the character's movement encoder.
//
// Saved, little-endian: int32 state, uint32 flags (0x400: a target record
// follows), the target, double seconds in the state, int32 path object
// link, 3 floats walk direction, the animation control's record.
#pragma once

#include "character/ControllerTarget.h"
#include "core/math/PoseMatrix.h"
#include "core/math/Vector3.h"
#include "core/object/GameObjectLink.h"
#include "model/anim/AnimControl.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kv {

class Character;
class CurrentTime;
class DataStream;
class Model;
class PathObject;

enum WalkState : int32_t {
    WALK_DISABLED = 0,
    WALK_WAIT_COMMAND = 1,
    WALK_BEGIN = 2,
    WALK_ROTATE_TO_AIM = 3,
    WALK_FAR = 4,
    WALK_NEAR = 5,
    WALK_CLOSE = 6,
    WALK_AIM_REACHED = 7,
    WALK_ROTATE_DEST = 8,
    WALK_EXECUTE_ACTION = 9,
    WALK_DONE = 10,
    WALK_SKIP = 11,
    WALK_UPDATE_ORIENTATION = 12,
    WALK_ROTATE_FACE_AIM = 13,
    // A request: turn to the aim's orientation when idle after a walk.
    WALK_FACE_REQUEST = 14,
    // Turning to the aim's orientation while idle.
    WALK_FACE_IDLE = 15,
    WALK_STATE_COUNT = 16,
};

// The state's name for the walk log; "state 14" and "state 15" for the two
// that have none of their own.
const char* walkStateName(int32_t state);

class CharacterAnimator {
public:
    // flags
    static constexpr uint32_t FLAG_TARGET = 0x400;
    static constexpr uint32_t FLAG_READ = 0x8000;

    explicit CharacterAnimator(Character& owner);
    ~CharacterAnimator();
    CharacterAnimator(const CharacterAnimator&) = delete;
    CharacterAnimator& operator=(const CharacterAnimator&) = delete;

    // The walk command behind stay, go2waypoint, follow2model and
    // go2trajectory: the old target goes, the new one (none for stay) is
    // made from the text (and for FOLLOW the radius and distance; for
    // TRAJECTORY `random`), and the walk begins again. WORLD and LOCAL
    // cannot be walked to: logged, false.
    bool walkTo(const std::string& text, ControllerTargetType kind, float radius, float distance, bool random);
    // Changes the walk state by its rules (some states post an event or
    // stand for another one).
    void setWalkState(int32_t state);
    // Ends a walk in progress (the control idles once and is disabled) and
    // goes to `state`; the path object goes.
    void stop(int32_t state);
    // The action at the aim is done: only while it is being executed; the
    // action event is posted and the walk is done.
    bool finishAction();
    // The frame's step.
    bool update(const CurrentTime& time);
    // Lets go of everything: the path object, a walk in progress, the
    // target; disabled.
    void release();

    [[nodiscard]] int32_t write(DataStream& stream) const;
    [[nodiscard]] int32_t read(DataStream& stream);

    int32_t state() const { return state_; }
    double timeInState() const { return timeInState_; }
    // A walk is in progress.
    bool walking() const { return state_ >= WALK_BEGIN && state_ != WALK_SKIP; }
    const ControllerTarget* target() const { return target_.get(); }
    GameObjectLink pathObjectLink() const { return pathObject_; }
    // The path object while it is there.
    PathObject* pathObject() const;
    const Vector3& walkDirection() const { return walkDirection_; }
    const PoseMatrix& aimPose() const { return aim_; }
    uint32_t flags() const { return flags_; }
    AnimControl& control() { return control_; }
    const AnimControl& control() const { return control_; }

private:
    struct Frame;

    // The common part of a change: logged, the control's current sequence
    // loses the time spent in the old state, the time restarts.
    void changeState(int32_t state);
    void planStep(const CurrentTime& time);
    void step(Frame& frame);
    void stepRotateToAim(Frame& frame);
    void stepWalkFar(Frame& frame);
    void stepWalkNear(Frame& frame);
    void stepWalkClose(Frame& frame);
    void stepRotateDest(Frame& frame);
    void stepExecuteAction(Frame& frame);
    void stepDone(Frame& frame);
    void stepUpdateOrientation();
    // Turns the model's facing toward `desired` by at most speed × delta:
    // the turned facing in `turned`, the whole angle still to go returned
    // (positive: to the left).
    float turnToward(const Vector3& desired, float speed, double delta, Vector3& turned) const;
    void faceModel(const Vector3& direction);
    void deletePathObject();
    // The kind of the control's current sequence: the action's while one
    // plays, else the stance's.
    int32_t currentKind() const;
    float blendTime() const;
    float remainingTime() const;
    // The control's values, each change marked.
    void setControl(int32_t kind, int32_t value);
    void postBeforeFinish();
    void postActionDone();
    void postFinished();

    Model& model_;
    Character& owner_;
    std::unique_ptr<ControllerTarget> target_;
    int32_t state_ = WALK_DISABLED;
    double timeInState_ = 0.0;
    GameObjectLink pathObject_;
    Vector3 walkDirection_;
    Vector3 closeStart_;
    PoseMatrix aim_ {};
    AnimControl control_;
    uint32_t flags_ = 0;
};

} // namespace kv
