#include "model/anim/ModelAnimation.h"

#include "core/math/Quaternion.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"
#include "model/Model.h"
#include "model/ModelFlags.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kv {

namespace {

// A queued idle item and the body of a saved animation instance, as stored.
constexpr int32_t IDLE_ITEM_BYTES = 184;
constexpr int32_t INSTANCE_BODY_BYTES = 56 + BlenderHeader::RECORD_SIZE + 4 + 4 + 8 + 104 + 4;
constexpr int32_t MAX_ANIMATION_NAME = 127;

// Reads n bytes and drops them, refusing a length beyond what is left.
void skipStored(FieldReader& fields, int64_t n, DataStream& in)
{
    if (fields.failed())
        return;
    if (n < 0 || n > in.size() - in.tell()) {
        fields.part([](DataStream&) { return -1; });
        return;
    }
    std::array<char, 256> scratch {};
    while (n > 0 && !fields.failed()) {
        const int32_t step = static_cast<int32_t>(std::min<int64_t>(n, static_cast<int64_t>(scratch.size())));
        fields.bytes(scratch.data(), step);
        n -= step;
    }
}

Quaternion operator-(const Quaternion& a, const Quaternion& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
Quaternion operator+(const Quaternion& a, const Quaternion& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
Quaternion operator*(const Quaternion& a, float k) { return {a.x * k, a.y * k, a.z * k, a.w * k}; }

} // namespace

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
    local.scale = {1.0f, 1.0f, 1.0f};
}

int32_t ModelAnimation::Channel::write(DataStream& out) const
{
    FieldWriter fields(out);
    fields(remaining).record(envelope)(index);
    // No idle items, no instances.
    fields(idleFlags)(uint32_t {0})(uint32_t {0});
    return fields.result();
}

int32_t ModelAnimation::Channel::read(DataStream& in)
{
    FieldReader fields(in, "animation channel");
    Channel read;
    uint32_t idleCount = 0;
    fields(read.remaining).record(read.envelope)(read.index)(read.idleFlags)(idleCount);
    skipStored(fields, static_cast<int64_t>(idleCount) * IDLE_ITEM_BYTES, in);
    uint32_t instances = 0;
    fields(instances);
    for (uint32_t i = 0; i < instances && !fields.failed(); ++i) {
        uint16_t nameLength = 0;
        fields(nameLength);
        if (!fields.failed() && nameLength > MAX_ANIMATION_NAME) {
            fields.part([](DataStream&) { return -1; });
            break;
        }
        skipStored(fields, nameLength, in);
        if (nameLength > 0)
            skipStored(fields, INSTANCE_BODY_BYTES, in);
    }
    if (!fields.failed())
        *this = read;
    return fields.result();
}

ModelAnimation::ModelAnimation(Model& model) : model_(model)
{
    skeleton.model = &model;
}

ModelAnimation::~ModelAnimation()
{
    release();
}

int32_t ModelAnimation::write(DataStream& out) const
{
    FieldWriter fields(out);
    const std::array<uint8_t, 4> active {static_cast<uint8_t>(rootMotionActive ? 1 : 0), 0, 0, 0};
    fields(flags).bytes(active.data(), 4)(rootMotion);
    fields(skeleton.flags);
    fields(headTracker.flags)(headTracker.target[0])(headTracker.target[1])(headTracker.target[2]);
    fields(headTracker.hasTarget)(headTracker.outsideDialog);
    for (const Channel& channel : channels)
        fields.part([&channel](DataStream& stream) { return channel.write(stream); });
    return fields.result();
}

int32_t ModelAnimation::read(DataStream& in)
{
    FieldReader fields(in, "model animation");
    std::array<uint8_t, 4> active {};
    fields(flags).bytes(active.data(), 4)(rootMotion);
    rootMotionActive = active[0] != 0;
    fields(skeleton.flags);
    // The skeleton is rebuilt and rebound before it is used again.
    if (!fields.failed())
        skeleton.flags |= SKELETON_ORDER_STALE;
    fields(headTracker.flags)(headTracker.target[0])(headTracker.target[1])(headTracker.target[2]);
    fields(headTracker.hasTarget)(headTracker.outsideDialog);
    for (Channel& channel : channels)
        fields.part([&channel](DataStream& stream) { return channel.read(stream); });
    return fields.result();
}

void ModelAnimation::release()
{
    for (Channel& channel : channels)
        channel.clear();
    skeleton.bones.clear();
    skeleton.bones.shrink_to_fit();
    skeleton.order.clear();
    skeleton.order.shrink_to_fit();
    rootMotionActive = false;
}

bool ModelAnimation::pushInstances()
{
    bool all = true;
    for (Channel& channel : channels)
        all = channel.pushAll() && all;
    return all;
}

void ModelAnimation::popInstances()
{
    for (Channel& channel : channels)
        channel.popAll();
}

bool ModelAnimation::isPlaying() const
{
    return channels[0].isPlaying() || channels[1].isPlaying();
}

void ModelAnimation::rebind()
{
    if (!skeleton.orderStale())
        return;
    skeleton.sort();
    skeleton.flags &= ~SKELETON_ORDER_STALE;
    // The skins take their bones from the new indices.
    if (model_.remapSkinnedMeshes(skeleton))
        model_.flags |= ModelFlag::FORCE_SKINS;
}

void ModelAnimation::advance(const CurrentTime& time, bool quiet)
{
    rebind();
    const bool insists =
        (model_.flags & ModelFlag::ALWAYS_ANIMATE) != 0 || (model_.flagsEx & ModelFlagEx::POSE_REQUESTED) != 0;
    if ((flags & FLAG_CHANNELS_ACTIVE) == 0 && !insists)
        return;
    flags &= ~(FLAG_CHANNELS_ACTIVE | FLAG_POSE_DIRTY);
    for (Channel& channel : channels) {
        if (channel.advance(time, quiet))
            flags |= FLAG_POSE_DIRTY;
        if (channel.holdsInstances())
            flags |= FLAG_CHANNELS_ACTIVE;
        if (channel.takeChanged())
            model_.flags |= ModelFlag::FORCE_SKINS;
    }
    if (skeleton.bones.empty() || skeleton.order.empty())
        return;
    rootMotionActive = false;
    const int32_t first = skeleton.order.front();
    SkeletonBone& root = skeleton.bones[static_cast<size_t>(first)];
    if (!quiet && (root.flags & SkeletonBone::BONE_ROOT_MOTION) != 0)
        rootMotionActive = channels[0].sampleBone(first, root.local, rootMotion, root.bind, root.channelMasks,
                                                  SAMPLE_ADD_BIND | SAMPLE_ROOT_MOTION);
}

void ModelAnimation::buildPose(const CurrentTime& time, bool partial, bool forceDetail)
{
    ++poseBuilds;
    rebind();
    model_.flags |= ModelFlag::BONE_POSE;
    const bool insists =
        (model_.flags & ModelFlag::ALWAYS_ANIMATE) != 0 || (model_.flagsEx & ModelFlagEx::POSE_REQUESTED) != 0;
    if ((flags & FLAG_POSE_DIRTY) == 0 && !insists)
        return;
    const bool detail = (model_.flags & ModelFlag::POTENTIALLY_VISIBLE) != 0 || forceDetail;
    const bool morphOff =
        !detail || std::all_of(skeleton.morphWeights.begin(), skeleton.morphWeights.end(), [](float w) { return w == 0.0f; });
    size_t n = skeleton.order.size();
    if ((model_.flags & ModelFlag::IN_VIEW) == 0 && !forceDetail) {
        n = std::min(n, static_cast<size_t>(partial ? std::max(skeleton.partialCount, 0) : 0));
        model_.flags &= ~ModelFlag::BONE_POSE;
    }
    for (size_t k = 0; k < n; ++k)
        poseBone(skeleton.order[k], time, detail, morphOff);
    flags &= ~FLAG_RESET_TRACKERS;
}

void ModelAnimation::poseBone(int32_t index, const CurrentTime& time, bool detail, bool morphOff)
{
    (void)time;
    SkeletonBone& bone = skeleton.bones[static_cast<size_t>(index)];
    const bool morphed = !morphOff && bone.morphSet >= 0 && static_cast<size_t>(bone.morphSet) < skeleton.morphTargets.size();
    int32_t mode = bone.parent < 0 ? SAMPLE_ADD_BIND : 0;
    if ((bone.flags & SkeletonBone::BONE_ROOT_MOTION) != 0)
        mode |= SAMPLE_DISCARD;
    if (!channels[0].sampleBone(index, bone.local, rootMotion, bone.bind, bone.channelMasks, mode))
        bone.local = bone.bind;
    if (detail) {
        // The face blends over the body; a face that has nothing for the
        // bone leaves the body's result.
        (void)channels[1].sampleBone(index, bone.local, rootMotion, bone.bind, bone.channelMasks, mode);
        if (morphed)
            applyMorphTargets(bone.local, skeleton.morphTargets[static_cast<size_t>(bone.morphSet)], skeleton.morphWeights);
        // Bone trackers turn the bone here once they are built.
    }
    bone.matrix = boneTransformMatrix(bone.local);
    if (bone.parent >= 0)
        bone.matrix.multiply(skeleton.bones[static_cast<size_t>(bone.parent)].matrix);
}

void ModelAnimation::syncToParent(const ModelAnimation& parent)
{
    for (size_t i = 0; i < channels.size(); ++i)
        channels[i].syncFrom(parent.channels[i]);
}

} // namespace kv
