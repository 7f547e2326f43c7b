// Sampling an instance's bone at its current phase, and the root bone's
// motion between two samples.
#include "model/anim/AnimationInstance.h"

#include "model/anim/KvAnimData.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

constexpr float HALF_TURN = 3.1415927f;

// Adds (s - c) × weight to sum; a rotation more than half a turn away takes
// the other sign, so the sum turns the short way.
void addDelta(BoneTransform& sum, const BoneTransform& s, const BoneTransform& c, float weight)
{
    // q and -q are the same rotation. With a.w = -1 and b.w = 1 a plain difference would add -2
    // for no turn at all, while (-a) - b adds 0.
    const Quaternion& a = s.rotation;
    const Quaternion& b = c.rotation;
    const Quaternion q = oppositeHemispheres(b, a) ? Quaternion {-(a.x + b.x), -(a.y + b.y), -(a.z + b.z), -(a.w + b.w)}
                                                   : Quaternion {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
    sum.rotation.x += q.x * weight;
    sum.rotation.y += q.y * weight;
    sum.rotation.z += q.z * weight;
    sum.rotation.w += q.w * weight;
    sum.translation += (s.translation - c.translation) * weight;
    sum.scale += (s.scale - c.scale) * weight;
}

} // namespace

bool oppositeHemispheres(const Quaternion& a, const Quaternion& b)
{
    // Rounding can push the dot product just past ±1, where acos gives NaN and the comparison
    // would turn false. A dot of -0.5 gives 2 × 2.09 = 4.19, so true; 0.5 gives 2.09, so false.
    return 2.0f * std::acos(std::clamp(dot(a, b), -1.0f, 1.0f)) > HALF_TURN;
}

bool sampleTrackKeys(int32_t frame, int32_t track, BoneTransform& out, const KvAnimData& data)
{
    out = BoneTransform {};
    if (track < 0 || static_cast<size_t>(track) >= data.tracks.size())
        return false;
    const AnimBoneTrack& bones = data.tracks[static_cast<size_t>(track)];
    // Frame relative to the track's first, held to the track's range: for frames 10 to 20, frame
    // 25 gives 10 and frame 3 gives 0.
    const int64_t c = frame < bones.firstFrame ? 0 : int64_t {std::min(frame, bones.lastFrame)} - bones.firstFrame;
    float* const components[AnimBoneTrack::TRACK_CHANNEL_COUNT] = {
        &out.translation.x,
        &out.translation.y,
        &out.translation.z,
        &out.scale.x,
        &out.scale.y,
        &out.scale.z,
        &out.rotation.x,
        &out.rotation.y,
        &out.rotation.z,
        &out.rotation.w,
    };
    const int64_t keyCount = static_cast<int64_t>(data.keys.size());
    for (int32_t i = 0; i < AnimBoneTrack::TRACK_CHANNEL_COUNT; ++i) {
        const AnimKeyChannel& channel = bones.channels[static_cast<size_t>(i)];
        if (!channel.hasKeys())
            continue;
        // A channel holds its first key before its start frame and its last key after running out.
        // With startFrame 4, firstKey 100 and lastKey 103, c = 10 gives 106, cut to 103.
        int64_t key = c < channel.startFrame ? channel.firstKey : channel.firstKey + (c - channel.startFrame);
        key = std::min<int64_t>(key, channel.lastKey);
        // Keys outside the pool are stored data gone wrong: the component
        // keeps its identity value.
        if (key >= 0 && key < keyCount)
            *components[i] = data.keys[static_cast<size_t>(key)];
    }
    return true;
}

bool sampleTrackBetween(int32_t keyA, int32_t keyB, double fraction, int32_t track, BoneTransform& out,
    const KvAnimData& data)
{
    // Here keyB is never looked at, so it need not differ from keyA or be sampled.
    if (fraction == 0.0 || keyA == keyB)
        return sampleTrackKeys(keyA, track, out, data);
    BoneTransform a;
    BoneTransform b;
    if (!sampleTrackKeys(keyA, track, a, data) || !sampleTrackKeys(keyB, track, b, data))
        return false;
    const auto t = static_cast<float>(fraction);
    out.translation = a.translation * (1.0f - t) + b.translation * t;
    out.scale = a.scale * (1.0f - t) + b.scale * t;
    out.rotation = slerpQuaternion(a.rotation, b.rotation, t);
    return true;
}

bool AnimationInstance::sample(int32_t bone, uint32_t mode, BoneTransform& out, float factor)
{
    // Scaled before the checks, so the factor sticks even when the bone is not driven; rootMotion
    // weights its deltas by the result.
    effectiveWeight *= factor;
    if (bone < 0 || bone >= boneMap_.count())
        return false;
    const int32_t track = boneMap_[bone];
    if (track < 0)
        return false;
    const KvAnimData* const anim = data();
    if (!anim || !sampleTrackBetween(timing.keyA, timing.keyB, timing.fraction, track, out, *anim))
        return false;
    // Must run before out is zeroed below, since it measures the motion from this pose.
    if ((mode & SAMPLE_ROOT_MOTION) != 0)
        rootMotion(*anim, track, out);
    if ((mode & (SAMPLE_ROOT_MOTION | SAMPLE_DISCARD)) != 0)
        out = zeroBoneTransform();
    return true;
}

void AnimationInstance::rootMotion(const KvAnimData& anim, int32_t track, const BoneTransform& current)
{
    AnimationRootRecord& root = rootRecord;
    // Keys must already be set for motion to be gathered: this method only moves existing ones on.
    if (!root.hasKeys()) {
        if (root.valid)
            root.clear();
        return;
    }
    // Keys without a valid pose: the previous pose is sampled again from them, so the first delta
    // starts there and not from zeros.
    if (!root.valid) {
        root.valid = sampleTrackBetween(root.keyA, root.keyB, root.fraction, track, root.previous, anim) ? 1 : 0;
        root.lastWeight = effectiveWeight;
        if (!root.valid) {
            root.clear();
            return;
        }
    }
    const bool forward = timing.direction > 0.0f;
    // Playing forward, a key that went down means the loop restarted. From key 28 to key 2,
    // pending gains end minus pose 28, then pose 2 minus start; a single delta would move the
    // model back.
    const bool wrapped = forward ? timing.keyA < root.keyA : root.keyA < timing.keyA;
    if (wrapped) {
        // Over the loop's end: the way to the end, then on from the start.
        const int32_t beyond = timing.frameSpan + 1;
        // The results can be ignored because this track was already sampled for current. The frame
        // past the span is held to the track's last frame by sampleTrackKeys.
        BoneTransform end;
        (void)sampleTrackKeys(forward ? beyond : 0, track, end, anim);
        addDelta(root.pending, end, root.previous, effectiveWeight);
        (void)sampleTrackKeys(forward ? 0 : beyond, track, root.previous, anim);
    }
    addDelta(root.pending, current, root.previous, effectiveWeight);
    // Kept unweighted, so a later change of weight affects only the motion after it.
    root.previous = current;
    root.keyA = timing.keyA;
    root.keyB = timing.keyB;
    root.fraction = timing.fraction;
    root.lastWeight = effectiveWeight;
}

} // namespace kv
