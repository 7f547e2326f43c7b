// What a character looks at when no script tells it: the speaker's choice
// during a dialog, else the main character close by or the nearest other
// model, with the looking broken by glances away whose timing depends on how
// far the target is (a close one is looked at longer and away from sooner).
// The bone trackers ask it, per bone, whether the target is theirs to follow.
#pragma once

#include "core/math/PoseMatrix.h"
#include "core/math/Vector3.h"

#include <cstdint>
#include <optional>

namespace kv {

class DataStream;
class Model;
struct TrackerSettings;

// A model another one may look at.
struct LookCandidate {
    Vector3 position;            // the object's position
    bool hasHead = false;        // its bone "bip01 head" has a world pose
    Vector3 head;                // the world position of that bone
    bool crouching = false;      // its controller reports crouching
    float eyeHeight = 0.0f;
};

// What the head tracker asks of the world its model stands in, once a frame.
class HeadTrackerWorld {
public:
    virtual ~HeadTrackerWorld() = default;
    // A dialog runs in the current scene.
    virtual bool dialogActive() const = 0;
    // The dialog's choice of a look target for this model; false for none.
    virtual bool dialogLookTarget(Vector3& out) = 0;
    // The scene's main character when it is another model than this one.
    virtual bool mainCharacter(LookCandidate& out) = 0;
    // The nearest model of the scene other than this one.
    virtual bool nearestModel(LookCandidate& out) = 0;
    // The game's camera looks low at a crouching target (camera modes 1 and
    // 11 while the game's state flag 0x10 is clear).
    virtual bool lowersCrouchingTargets() const = 0;
    // Where this model's controller looks; false without a controller or a point.
    virtual bool controllerEyeTarget(Vector3& out) = 0;
    // Seconds of world time this frame.
    virtual double worldDelta() const = 0;
};

class HeadTracker {
public:
    static constexpr uint32_t HEAD_TRACKER_INITIAL_FLAGS = 0x2;
    // Save record: flags, target, hasTarget, outsideDialog.
    static constexpr int32_t RECORD_BYTES = 4 + 12 + 1 + 1;
    // The main character is preferred within this distance.
    static constexpr float MAIN_CHARACTER_REACH = 2.0f;
    // Closer targets are always looked at; the glance timing treats
    // distances between these.
    static constexpr float CLOSE_DISTANCE = 1.5f;
    static constexpr float FAR_DISTANCE = 20.0f;
    // A crouching target's head is looked at this part of its eye height lower.
    static constexpr float CROUCH_LOWERING = 0.3f;
    // A negative reach looks this far along the camera's view.
    static constexpr float CAMERA_LOOK_DISTANCE = 100.0f;

    explicit HeadTracker(Model* owner = nullptr) : model(owner) {}

    // Chooses the target for this frame; `position` is the model's own.
    void update(double time, const Vector3& position, HeadTrackerWorld& world, const TrackerSettings& settings);
    // The point a bone at `bone` (world space) with that reach follows, or
    // none: the dialog's target always, a negative reach the camera's view,
    // otherwise the target within reach while not looking away.
    std::optional<Vector3> targetFor(const Vector3& bone, float reach, const PoseMatrix* camera);

    bool lookingAway() const { return lookTimer < 0.0; }

    // The save record; the timers and the distance start afresh. Bytes or
    // negative; a failed or non-finite read leaves the tracker as it was.
    [[nodiscard]] int32_t write(DataStream& stream) const;
    [[nodiscard]] int32_t read(DataStream& stream);

    Model* model = nullptr;
    uint32_t flags = HEAD_TRACKER_INITIAL_FLAGS;    // kept in saves, not otherwise used
    Vector3 target;                                 // world space
    uint8_t hasTarget = 0;
    uint8_t outsideDialog = 1;                      // 0 while a dialog chooses the target
    float targetDistance = 0.0f;                    // from the last tracked bone
    double lookTimer = 0.0;                         // seconds of looking left; 0 not started; negative looking away
    double awayTimer = 0.0;                         // seconds of looking away left

private:
    void advanceTimers(double delta);
};

} // namespace kv
