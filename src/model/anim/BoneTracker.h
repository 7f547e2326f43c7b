// The bones that turn toward what their character looks at: the eyes, the
// head and the upper spine. Each such bone of a skeleton has a tracker that,
// during the pose pass, bends the animated pose toward the head tracker's
// target (within the bone's reach and a largest turn away from the bind
// pose), adds a slight idle sway, fades out as a hand comes close to the
// bone, and smooths the result so the bone never snaps.
#pragma once

#include "core/math/PoseMatrix.h"
#include "core/math/QuadSmoother.h"
#include "core/math/Vector3.h"
#include "model/data/BoneTransform.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kv {

class HeadTracker;
struct ModelSkeleton;
struct TrackerSettings;

enum BoneTrackerKindId : int32_t {
    TRACKER_EYE = 0,
    TRACKER_HEAD = 1,
    TRACKER_SPINE = 2,
};

// One tracked bone: its kind, how strongly it follows (times the tracker
// map's weight), how far it reaches (times the model's look distance) and
// its smoother's stages, stage i with time constant firstTau + i × tauStep.
struct BoneTrackerKind {
    int32_t kind;
    const char* boneName;
    float weightFactor;
    float reachFactor;
    int32_t stages;
    float firstTau;
    float tauStep;
};

// Bone names compare exactly, case included.
inline constexpr std::array<BoneTrackerKind, 6> BONE_TRACKER_KINDS {{
    {TRACKER_SPINE, "bip01 spine", 0.1f, 0.4f, 6, 1.5f, 0.7f},
    {TRACKER_SPINE, "bip01 spine1", 0.2f, 0.4f, 6, 1.5f, 0.7f},
    {TRACKER_SPINE, "bip01 spine2", 0.3f, 0.4f, 6, 1.5f, 0.7f},
    {TRACKER_HEAD, "bip01 head", 1.0f, 0.7f, 3, 0.4f, 0.2f},
    {TRACKER_EYE, "eyel", 1.0f, 1.0f, 2, 0.2f, 0.1f},
    {TRACKER_EYE, "eyer", 1.0f, 1.0f, 2, 0.2f, 0.1f},
}};

struct BoneTracker {
    static constexpr uint32_t TRACKER_ACTIVE = 0x1;    // the smoother has been started

    uint32_t flags = 0;
    int32_t kind = -1;
    QuadSmoother smoother;
    float weight = 0.0f;
    float reachFactor = 0.0f;

    BoneTracker() = default;
    BoneTracker(const BoneTracker&) = default;
    BoneTracker(BoneTracker&&) = default;
    BoneTracker& operator=(const BoneTracker&) = default;
    BoneTracker& operator=(BoneTracker&&) = default;
    ~BoneTracker() { smoother.release(); }

    bool active() const { return (flags & TRACKER_ACTIVE) != 0; }
};

// The row of BONE_TRACKER_KINDS for that bone name, or -1.
int32_t findBoneTrackerKind(std::string_view boneName);

// Builds the tracker of a bone of row `row` from its tracker map entry's
// tracking weight (none when the map has no entry for the bone). False, and
// no tracker, for a row outside the table, no entry, or a weight of 0.
bool initBoneTracker(int32_t row, std::optional<float> mapTrackingWeight, BoneTracker& out);

// The idle sway of a bone of that kind at `time` seconds, as a direction
// close to (0, 0, 1); (0, 0, 0) for an unknown kind.
Vector3 trackerSway(int32_t kind, double time, const TrackerSettings& settings);

// How much tracking a bone at `point` (model space) gets with the hands
// where they are: 1 with both hands farther than the largest distance (or
// without hand bones), 0 with a hand at or within the smallest, linear
// between.
float handsDistanceFactor(const ModelSkeleton& skeleton, const Vector3& point, const TrackerSettings& settings);

// What one pose pass gives every tracker of a model.
struct BoneTrackerFrame {
    HeadTracker* head = nullptr;         // none: the bones only sway
    const PoseMatrix* camera = nullptr;  // the current camera, for a negative look distance
    float lookDistance = 4.0f;           // the model's look distance
    double time = 0.0;                   // seconds of world time
    const TrackerSettings* settings = nullptr;    // none: trackerSettings()
};

// Turns `local` toward the head tracker's target, with `bind` the bone's
// bind transform, `parentWorld` the world placement of the bone's parent
// (none: the pose is left alone and false returned) and `handsFactor` from
// handsDistanceFactor.
bool runBoneTracker(BoneTracker& tracker, BoneTransform& local, const BoneTransform& bind,
                    const PoseMatrix* parentWorld, float handsFactor, const BoneTrackerFrame& frame);

} // namespace kv
