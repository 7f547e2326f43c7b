/*
 * Turns the state of two animation channels into a local transform and a matrix for each bone in
 * the skeleton's order. advance() moves the channels on and records in FLAG_POSE_DIRTY whether a
 * channel reported work; buildPose() reads that flag, so it belongs after advance() in a frame.
 * Both first call rebind(), because bone indices mean nothing to skins and instances until a stale
 * order is sorted. Within a pose pass each bone goes through body, face, morphs and trackers, and
 * its matrix is then built on its parent's.
 */
#include "model/anim/ModelAnimation.h"

#include "core/math/Quaternion.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"
#include "core/time/CurrentTime.h"
#include "model/Model.h"
#include "model/ModelFlags.h"
#include "model/ModelSceneHost.h"
#include "model/anim/ModelHeadTrackerWorld.h"
#include "model/anim/TrackerSettings.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kv {

namespace {

// These work on plain components and do not normalise. applyMorphTargets() uses them to sum
// rotation differences, which are not rotations themselves.
Quaternion operator-(const Quaternion& a, const Quaternion& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
Quaternion operator+(const Quaternion& a, const Quaternion& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
Quaternion operator*(const Quaternion& a, float k) { return {a.x * k, a.y * k, a.z * k, a.w * k}; }

} // namespace

// Each target's step is measured from the incoming transform and the steps are added only after
// the loop, so the order of the targets does not change what each one contributes. With a local x
// of 4, a target x of 10 and weight 0.5, the blend gives 7 and a step of +3; weight -0.5 takes the
// same step backwards and ends at 1.
void applyMorphTargets(BoneTransform& local, const BoneMorphTargets& morph, const std::array<float, 8>& weights)
{
    Quaternion turn {};
    Vector3 move {};
    bool contributed = false;
    for (size_t i = 0; i < weights.size(); ++i) {
        const float w = weights[i];
        if (w == 0.0f)
            continue;
        const BoneTransform& target = morph.targets[i];
        const float a = std::fabs(w);
        const Quaternion q = slerpQuaternion(local.rotation, target.rotation, a);
        const Vector3 t = target.translation * a + local.translation * (1.0f - a);
        Vector3 moveDelta = t - local.translation;
        // Past half a turn the quaternions lie on opposite sides: the step
        // is taken towards the other sign of the same rotation.
        const float cosine = std::clamp(dot(q, local.rotation), -1.0f, 1.0f);
        // The test holds when the cosine is negative: -0.5 gives 2 * acos = 4.19, above pi, and
        // the step becomes -q - local. The clamp before it matters because rounding can push the
        // dot product just past 1, where acos returns NaN.
        Quaternion turnDelta = 2.0f * std::acos(cosine) > std::numbers::pi_v<float> ? (q + local.rotation) * -1.0f
                                                                                     : q - local.rotation;
        if (w < 0.0f) {
            moveDelta = moveDelta * -1.0f;
            turnDelta = turnDelta * -1.0f;
        }
        turn = turn + turnDelta;
        move += moveDelta;
        contributed = true;
    }
    if (contributed) {
        local.rotation = local.rotation + turn;
        local.translation += move;
    }
    // This happens even when no weight contributed, so calling the function at all drops a scale
    // the channels gave the bone.
    local.scale = {1.0f, 1.0f, 1.0f};
}

ModelAnimation::ModelAnimation(Model& model)
    : headTracker(&model), channels {AnimationChannel(model), AnimationChannel(model)}, model_(model)
{
    skeleton.model = &model;
}

ModelAnimation::~ModelAnimation()
{
    release();
}

// The field order is the record's layout and has to stay in step with read(). The bool takes four
// bytes, the flag first and three zeros after it.
int32_t ModelAnimation::write(DataStream& out) const
{
    FieldWriter fields(out);
    const std::array<uint8_t, 4> active {static_cast<uint8_t>(rootMotionActive ? 1 : 0), 0, 0, 0};
    fields(flags).bytes(active.data(), 4)(rootMotion);
    fields(skeleton.flags);
    fields.part([this](DataStream& stream) { return headTracker.write(stream); });
    for (const AnimationChannel& channel : channels)
        fields.part([&channel](DataStream& stream) { return channel.write(stream); });
    return fields.result();
}

int32_t ModelAnimation::read(DataStream& in)
{
    FieldReader fields(in, "model animation");
    std::array<uint8_t, 4> active {};
    fields(flags).bytes(active.data(), 4)(rootMotion);
    rootMotionActive = active[0] != 0;
    // The saved value replaces all the skeleton's flags, so the stale bit has to be added after
    // this line; set earlier, it would be overwritten.
    fields(skeleton.flags);
    // The skeleton is rebuilt and rebound before it is used again.
    if (!fields.failed())
        skeleton.flags |= SKELETON_ORDER_STALE;
    fields.part([this](DataStream& stream) { return headTracker.read(stream); });
    for (AnimationChannel& channel : channels)
        fields.part([&channel](DataStream& stream) { return channel.read(stream); });
    return fields.result();
}

// The flags and the skeleton's morph and tracker lists are not touched here. With the order empty,
// buildPose() has no bone to visit until a skeleton is gathered and sorted again.
void ModelAnimation::release()
{
    for (AnimationChannel& channel : channels)
        channel.clear();
    skeleton.bones.clear();
    skeleton.bones.shrink_to_fit();
    skeleton.order.clear();
    skeleton.order.shrink_to_fit();
    rootMotionActive = false;
}

bool ModelAnimation::pushInstances()
{
    // push() stands left of the && so that it runs for every instance even after one has failed. A
    // false result therefore does not mean that nothing was pushed.
    bool all = true;
    for (AnimationChannel& channel : channels)
        for (int32_t i = 0; i < channel.count(); ++i)
            all = channel.instance(i)->push() && all;
    return all;
}

void ModelAnimation::popInstances()
{
    for (AnimationChannel& channel : channels)
        (void)channel.popAll();
}

bool ModelAnimation::isPlaying() const
{
    return channels[0].isPlaying() || channels[1].isPlaying();
}

// The early return makes this cheap enough to call at the start of both advance() and buildPose().
void ModelAnimation::rebind()
{
    if (!skeleton.orderStale())
        return;
    skeleton.sort();
    skeleton.flags &= ~SKELETON_ORDER_STALE;
    // The skins and the playing animations take their bones from the new
    // indices.
    if (model_.remapSkinnedMeshes(skeleton))
        model_.flags |= ModelFlag::FORCE_SKINS;
    for (AnimationChannel& channel : channels)
        for (int32_t i = 0; i < channel.count(); ++i)
            (void)channel.instance(i)->rebindBones();
}

void ModelAnimation::advance(const CurrentTime& time, bool quiet)
{
    rebind();
    const bool insists =
        (model_.flags & ModelFlag::ALWAYS_ANIMATE) != 0 || (model_.flagsEx & ModelFlagEx::POSE_REQUESTED) != 0;
    // An idle model leaves here with its flags and rootMotionActive as they were. A channel that
    // gets its first instance is advanced only if FLAG_CHANNELS_ACTIVE is already set or the model
    // insists.
    if ((flags & FLAG_CHANNELS_ACTIVE) == 0 && !insists)
        return;
    // The loop works out both flags afresh from the channels. FLAG_RESET_TRACKERS is left standing
    // for the next pose pass to use.
    flags &= ~(FLAG_CHANNELS_ACTIVE | FLAG_POSE_DIRTY);
    for (AnimationChannel& channel : channels) {
        if (channel.advance(time, quiet))
            flags |= FLAG_POSE_DIRTY;
        if (channel.count() > 0)
            flags |= FLAG_CHANNELS_ACTIVE;
        if (channel.takeChanged())
            model_.flags |= ModelFlag::FORCE_SKINS;
    }
    if (skeleton.bones.empty() || skeleton.order.empty())
        return;
    // Cleared before the test below, so a quiet advance, or a root bone without BONE_ROOT_MOTION,
    // leaves no motion from an earlier frame marked as active.
    rootMotionActive = false;
    const int32_t first = skeleton.order.front();
    SkeletonBone& root = skeleton.bones[static_cast<size_t>(first)];
    if (!quiet && (root.flags & SkeletonBone::BONE_ROOT_MOTION) != 0)
        rootMotionActive = channels[0].sampleBone(first, root.local, rootMotion, root.bind, root.channelMasks,
                                                  AnimationChannel::BONE_ADD_BIND | AnimationChannel::BONE_ROOT_MOTION);
}

void ModelAnimation::buildPose(const CurrentTime& time, bool partial, bool forceDetail)
{
    ++poseBuilds;
    rebind();
    // Set before the early return, so a pose that needs no rebuilding keeps the flag. Only a pass
    // over a model out of view without forceDetail takes it off again.
    model_.flags |= ModelFlag::BONE_POSE;
    const bool insists =
        (model_.flags & ModelFlag::ALWAYS_ANIMATE) != 0 || (model_.flagsEx & ModelFlagEx::POSE_REQUESTED) != 0;
    if ((flags & FLAG_POSE_DIRTY) == 0 && !insists)
        return;
    const bool detail = (model_.flags & ModelFlag::POTENTIALLY_VISIBLE) != 0 || forceDetail;
    const bool morphOff =
        !detail || std::all_of(skeleton.morphWeights.begin(), skeleton.morphWeights.end(), [](float w) { return w == 0.0f; });
    const bool trackersOff = !detail || skeleton.boneTrackers.empty();
    size_t n = skeleton.order.size();
    // The bones a partial pose needs must form the front of the order, as only a prefix is
    // visited. With 60 bones and a partialCount of 12, a partial pass poses 12 and any other pass
    // out of view poses none; a negative partialCount counts as 0.
    if ((model_.flags & ModelFlag::IN_VIEW) == 0 && !forceDetail) {
        n = std::min(n, static_cast<size_t>(partial ? std::max(skeleton.partialCount, 0) : 0));
        model_.flags &= ~ModelFlag::BONE_POSE;
    }
    BoneTrackerFrame trackers;
    PoseMatrix camera;
    if (!trackersOff) {
        trackers.head = &headTracker;
        const ModelSceneHost* const scene = model_.sceneHost();
        // The frame keeps a pointer to the local camera matrix, so it must not outlive this call.
        // Without a scene or a current camera the pointer is null.
        trackers.camera = scene && scene->currentCameraPose(camera) ? &camera : nullptr;
        trackers.lookDistance = model_.look_distance;
        trackers.time = time.world.time;
    }
    // The order must put parents before their children, because poseBone() multiplies by the
    // parent's matrix and would otherwise pick up last pass's.
    for (size_t k = 0; k < n; ++k)
        poseBone(skeleton.order[k], detail, morphOff, trackersOff ? nullptr : &trackers);
    // Cleared only after the loop, since trackBone() tests the flag for each tracked bone.
    flags &= ~FLAG_RESET_TRACKERS;
}

void ModelAnimation::poseBone(int32_t index, bool detail, bool morphOff, const BoneTrackerFrame* trackers)
{
    SkeletonBone& bone = skeleton.bones[static_cast<size_t>(index)];
    const bool morphed = !morphOff && bone.morphSet >= 0 && static_cast<size_t>(bone.morphSet) < skeleton.morphTargets.size();
    // Bones without a parent are sampled with BONE_ADD_BIND. A root motion bone gets BONE_DISCARD
    // here, because advance() is where its motion is taken.
    uint32_t mode = bone.parent < 0 ? AnimationChannel::BONE_ADD_BIND : 0u;
    if ((bone.flags & SkeletonBone::BONE_ROOT_MOTION) != 0)
        mode |= AnimationChannel::BONE_DISCARD;
    // A bone the body has nothing for falls back to its bind pose, so local never carries over
    // last frame's face, morph or tracker changes.
    if (!channels[0].sampleBone(index, bone.local, rootMotion, bone.bind, bone.channelMasks, mode))
        bone.local = bone.bind;
    if (detail) {
        // The face blends over the body; a face that has nothing for the
        // bone leaves the body's result.
        (void)channels[1].sampleBone(index, bone.local, rootMotion, bone.bind, bone.channelMasks, mode);
        if (morphed)
            applyMorphTargets(bone.local, skeleton.morphTargets[static_cast<size_t>(bone.morphSet)], skeleton.morphWeights);
        if (trackers)
            trackBone(index, *trackers);
    }
    // The matrix is replaced last because trackBone() still reads the previous one. It starts
    // relative to the parent and becomes model-space through the multiplication below.
    bone.matrix = boneTransformMatrix(bone.local);
    if (bone.parent >= 0)
        bone.matrix.multiply(skeleton.bones[static_cast<size_t>(bone.parent)].matrix);
}

void ModelAnimation::trackBone(int32_t index, const BoneTrackerFrame& frame)
{
    // A tracker index that is negative or past the list means the bone is not tracked.
    SkeletonBone& bone = skeleton.bones[static_cast<size_t>(index)];
    if (bone.tracker < 0 || static_cast<size_t>(bone.tracker) >= skeleton.boneTrackers.size())
        return;
    BoneTracker& tracker = skeleton.boneTrackers[static_cast<size_t>(bone.tracker)];
    // A fast change of animation starts every smoother again from the pose.
    if ((flags & FLAG_RESET_TRACKERS) != 0)
        tracker.flags &= ~BoneTracker::TRACKER_ACTIVE;
    // The bone's matrix still holds the last pose: where the bone is now.
    const float hands = handsDistanceFactor(skeleton, bone.matrix.origin, trackerSettings());
    PoseMatrix parentWorld;
    const bool placed = model_.getBoneParentWorldPose(parentWorld, index);
    (void)runBoneTracker(tracker, bone.local, bone.bind, placed ? &parentWorld : nullptr, hands, frame);
}

void ModelAnimation::updateHeadTracker(const CurrentTime& time, bool force)
{
    if ((model_.flags & ModelFlag::POTENTIALLY_VISIBLE) == 0 && !force)
        return;
    if (skeleton.boneTrackers.empty())
        return;
    // Being forced gets a model past the visibility test but not past this one: out of view it
    // loses its target. A model stopped by the earlier tests keeps the target it had.
    if ((model_.flags & ModelFlag::IN_VIEW) == 0) {
        headTracker.hasTarget = 0;
        return;
    }
    PoseMatrix pose;
    (void)model_.getWorldPose(pose);
    ModelHeadTrackerWorld world(model_, model_.sceneHost(), time.world.delta);
    headTracker.update(time.world.time, pose.origin, world, trackerSettings());
}

// Channels are paired by index, body with body and face with face.
void ModelAnimation::syncToParent(const ModelAnimation& parent)
{
    for (size_t i = 0; i < channels.size(); ++i)
        channels[i].syncFrom(parent.channels[i]);
}

} // namespace kv
