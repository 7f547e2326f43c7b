// The animation player every model embeds: the skeleton gathered from the
// meshes of its pushed levels of detail, the two channels sequences play on
// (0 the body, 1 the face), the head tracker and the root motion an
// animation moves its model by. Each frame the model advances it (the
// channels move on, the root motion is taken) and has it build the pose
// (every bone's local transform and model-space matrix, which skins, bone
// queries and attachments read).
#pragma once

#include "model/anim/AnimationChannel.h"
#include "model/anim/HeadTracker.h"
#include "model/anim/ModelSkeleton.h"
#include "model/data/BoneTransform.h"

#include <array>
#include <cstdint>

namespace kv {

class CurrentTime;
class DataStream;
class Model;

// A bone's local transform moved towards its morph targets by the morph
// weights (a negative weight moves it away), its scale then set to 1.
void applyMorphTargets(BoneTransform& local, const BoneMorphTargets& morph, const std::array<float, 8>& weights);

class ModelAnimation {
public:
    // flags: a channel holds instances; a channel changed since the last
    // pose (the pose pass has work); a fast transition asks the bone
    // trackers to start again.
    static constexpr uint32_t FLAG_CHANNELS_ACTIVE = 0x2;
    static constexpr uint32_t FLAG_POSE_DIRTY = 0x10;
    static constexpr uint32_t FLAG_RESET_TRACKERS = 0x20;
    static constexpr uint32_t SKELETON_ORDER_STALE = ModelSkeleton::SKELETON_ORDER_STALE;
    explicit ModelAnimation(Model& model);
    ~ModelAnimation();
    ModelAnimation(const ModelAnimation&) = delete;
    ModelAnimation& operator=(const ModelAnimation&) = delete;

    int32_t boneCount() const { return static_cast<int32_t>(skeleton.bones.size()); }
    // The saved record: bytes moved or the first negative result. Reading
    // marks the skeleton's order stale: it is rebuilt from the pushed levels.
    [[nodiscard]] int32_t write(DataStream& out) const;
    [[nodiscard]] int32_t read(DataStream& in);
    // Clears both channels and lets the skeleton's bones and order go.
    void release();
    // The channels' instances into, and out of, the render context; true
    // when every push succeeded.
    [[nodiscard]] bool pushInstances();
    void popInstances();
    bool isPlaying() const;

    // Sorts a skeleton whose order is stale and maps the pushed skinned
    // meshes onto it again.
    void rebind();
    // The frame: the channels move on in time (with the root motion), and
    // the bones are posed. A quiet advance (a model no one can see) takes
    // no root motion. A partial pose of a model out of view poses only
    // the bones attachments and queries need.
    void advance(const CurrentTime& time, bool quiet);
    void buildPose(const CurrentTime& time, bool partial, bool forceDetail);
    // A model linked to a parent model takes its channels' timing.
    void syncToParent(const ModelAnimation& parent);
    // Chooses what the model looks at this frame, for a model that may be
    // seen (or is forced, as the main character is) and has tracked bones;
    // a model out of view looks at nothing.
    void updateHeadTracker(const CurrentTime& time, bool force);
    // How many times a pose was asked for.
    int32_t poseBuilds = 0;

    uint32_t flags = 0;
    bool rootMotionActive = false;
    BoneTransform rootMotion;
    ModelSkeleton skeleton;
    HeadTracker headTracker;
    // 0 the body, 1 the face.
    std::array<AnimationChannel, 2> channels;

private:
    void poseBone(int32_t index, bool detail, bool morphOff, const BoneTrackerFrame* trackers);
    void trackBone(int32_t index, const BoneTrackerFrame& frame);

    Model& model_;
};

} // namespace kv
