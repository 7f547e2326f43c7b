/*
 * Turns single bones of an animated pose toward a look target and lays a slow sway over it. A
 * bone's name picks a table row, the row and the map's weight set up its tracker, and the pose
 * pass then runs that tracker once per frame on the bone's local transform. The run asks the head
 * tracker for a point, builds a rotation from the direction, blends it in by weight and hand
 * distance, and ends in the tracker's smoother. The smoother holds state between frames, so a
 * tracker must stay with its bone.
 */
#include "model/anim/BoneTracker.h"

#include "core/math/Rotation.h"
#include "model/anim/HeadTracker.h"
#include "model/anim/ModelSkeleton.h"
#include "model/anim/TrackerSettings.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kv {

namespace {

constexpr float SWAY_DEPTH = 10.0f;
// Stands for a hand bone the skeleton lacks, so that it counts as far away.
constexpr float NO_HAND_DISTANCE = 100000.0f;
// Compared with a squared length.
constexpr float SMALLEST_LOOK = 0.00001f;
// Below this the look direction is too close to the bone's first axis to
// build a frame around it.
constexpr float SMALLEST_SIDE = 1e-12f;

// x sin + y cos + z sin, or with `cosineFirst` x cos + y sin + z cos.
float swayTerm(const Vector3& amplitude, const Vector3& phase, double time, bool cosineFirst)
{
    const auto wave = [time](float frequency, bool cosine) {
        const double angle = static_cast<double>(frequency) * time;
        return static_cast<float>(cosine ? std::cos(angle) : std::sin(angle));
    };
    // The middle term uses the other wave than its neighbours, so the three parts do not peak
    // together even with equal frequencies.
    return amplitude.x * wave(phase.x, cosineFirst) + amplitude.y * wave(phase.y, !cosineFirst) +
        amplitude.z * wave(phase.z, cosineFirst);
}

// A glance is all or nothing: past a threshold it is the threshold, else 0.
float snapGlance(float value, const Vector3& limits)
{
    // x is the lower threshold and y the upper one. With limits (-2, 3) a value of -2.5 gives -2,
    // 1 gives 0 and 4 gives 3.
    if (value < limits.x)
        return limits.x;
    if (value > limits.y)
        return limits.y;
    return 0.0f;
}

// The offsets sit on a plane SWAY_DEPTH ahead: (0, 0) gives (0, 0, 1), while x = 10 would already
// be a turn of 45 degrees.
Vector3 swayDirection(float x, float y)
{
    return Vector3 {x, y, SWAY_DEPTH} * (1.0f / std::sqrt(x * x + y * y + SWAY_DEPTH * SWAY_DEPTH));
}

// The placement of a bone transform: scale, then rotation, then translation.
PoseMatrix transformMatrix(const BoneTransform& transform)
{
    PoseMatrix matrix;
    matrix.rotation = quaternionToMatrix3(transform.rotation);
    // The rows are the bone's axes, so scaling a row applies the scale before the rotation.
    for (int32_t axis = 0; axis < 3; ++axis)
        matrix.rotation.row[axis] *= transform.scale[axis];
    matrix.origin = transform.translation;
    return matrix;
}

// t = 0 gives a and t = 1 gives b.
BoneTransform blendTransforms(const BoneTransform& a, const BoneTransform& b, float t)
{
    BoneTransform blended;
    blended.rotation = slerpQuaternion(a.rotation, b.rotation, t);
    blended.translation = lerpVector3(a.translation, b.translation, t);
    blended.scale = lerpVector3(a.scale, b.scale, t);
    return blended;
}

bool finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The rotation whose third axis points along `direction` in the bone's own
// frame, as a rotation of the bone in its parent's frame; none when the
// direction gives no frame.
std::optional<Quaternion> lookRotation(const Vector3& direction, const BoneTransform& local)
{
    if (!finite(direction))
        return std::nullopt;
    // This is (0, z, -y) of the direction, so it shrinks to nothing as the direction nears the
    // first axis. For (0, 0, 1) the side is (0, 1, 0), the basis is the identity and the bone
    // keeps its local rotation.
    const Vector3 side = cross(direction, Vector3 {1.0f, 0.0f, 0.0f});
    if (!(lengthSquared(side) > SMALLEST_SIDE))
        return std::nullopt;
    Matrix3 basis;
    basis.row[2] = direction;
    basis.row[1] = normalized(side);
    basis.row[0] = normalized(cross(basis.row[1], basis.row[2]));
    // The bone's scale stays with the transform; only its turn counts here.
    Quaternion q = quaternionFromMatrix(basis * quaternionToMatrix3(local.rotation));
    normalizeQuaternion(q);
    return q;
}

// The turn between two rotations in radians; q and -q are the same rotation.
float turnAngle(const Quaternion& a, const Quaternion& b)
{
    // The cap keeps rounding from pushing the cosine above 1, where acos has no value.
    const float cosine = std::min(std::fabs(dot(a, b)), 1.0f);
    return 2.0f * std::acos(cosine);
}

} // namespace

int32_t findBoneTrackerKind(std::string_view boneName)
{
    for (size_t row = 0; row < BONE_TRACKER_KINDS.size(); ++row) {
        if (boneName == BONE_TRACKER_KINDS[row].boneName)
            return static_cast<int32_t>(row);
    }
    return -1;
}

bool initBoneTracker(int32_t row, std::optional<float> mapTrackingWeight, BoneTracker& out)
{
    if (row < 0 || row >= static_cast<int32_t>(BONE_TRACKER_KINDS.size()) || !mapTrackingWeight)
        return false;
    const BoneTrackerKind& kind = BONE_TRACKER_KINDS[static_cast<size_t>(row)];
    const float weight = *mapTrackingWeight * kind.weightFactor;
    if (weight == 0.0f)
        return false;
    out.flags = 0;
    out.kind = kind.kind;
    out.weight = weight;
    out.reachFactor = kind.reachFactor;
    out.smoother.init(0);
    out.smoother.resize(kind.stages, kind.firstTau, kind.tauStep);
    return true;
}

Vector3 trackerSway(int32_t kind, double time, const TrackerSettings& settings)
{
    switch (kind) {
    case TRACKER_EYE: {
        // The glance adds a sudden sideways jump to the slow eye sway; between its limits it adds
        // nothing.
        const float glanceX = snapGlance(swayTerm(settings.glanceAmpX, settings.glancePhaseX, time, false),
                                         settings.glanceLimitX);
        const float glanceY = snapGlance(swayTerm(settings.glanceAmpY, settings.glancePhaseY, time, true),
                                         settings.glanceLimitY);
        return swayDirection(swayTerm(settings.ampX, settings.phaseX, time, false) + glanceX,
                             swayTerm(settings.ampY, settings.phaseY, time, true) + glanceY);
    }
    case TRACKER_HEAD:
    case TRACKER_SPINE:
        return swayDirection(swayTerm(settings.headAmpX, settings.headPhaseX, time, false),
                             swayTerm(settings.headAmpY, settings.headPhaseY, time, true));
    default:
        return {};
    }
}

float handsDistanceFactor(const ModelSkeleton& skeleton, const Vector3& point, const TrackerSettings& settings)
{
    float distance = NO_HAND_DISTANCE;
    for (const char* hand : {"bip01 l hand", "bip01 r hand"}) {
        const int32_t bone = skeleton.findBone(hand);
        if (bone >= 0)
            distance = std::min(distance, length(skeleton.bones[static_cast<size_t>(bone)].matrix.origin - point));
    }
    if (distance > settings.maxHandsDistance)
        return 1.0f;
    if (distance <= settings.minHandsDistance)
        return 0.0f;
    // Here the distance lies above the smallest and not above the largest, so the divisor is
    // positive. With limits 0.2 and 0.6, a hand at 0.3 gives 0.25.
    return (distance - settings.minHandsDistance) / (settings.maxHandsDistance - settings.minHandsDistance);
}

bool runBoneTracker(BoneTracker& tracker, BoneTransform& local, const BoneTransform& bind,
                    const PoseMatrix* parentWorld, float handsFactor, const BoneTrackerFrame& frame)
{
    // The first run starts the smoother from the animated rotation, so the bone does not swing in
    // from an unrelated one. This happens even when the missing parent ends the call below.
    if (!tracker.active()) {
        tracker.smoother.reset(local.rotation, frame.time);
        tracker.flags |= BoneTracker::TRACKER_ACTIVE;
    }
    if (!parentWorld)
        return false;
    const TrackerSettings& settings = frame.settings ? *frame.settings : trackerSettings();

    // Straight ahead in the bone's own frame: without a target the bone keeps its animated
    // rotation apart from the sway.
    Vector3 look {0.0f, 0.0f, 1.0f};
    if (handsFactor != 0.0f && frame.head) {
        const float reach = frame.lookDistance * tracker.reachFactor;
        PoseMatrix world = transformMatrix(local);
        world.multiply(*parentWorld);
        if (const std::optional<Vector3> target = frame.head->targetFor(world.origin, reach, frame.camera)) {
            // The target is brought into the bone's frame and negated, because the third axis
            // points away from what the bone faces. A target at (0, 0, -2) gives (0, 0, 1), which
            // is no turn. A target almost on the bone has no usable direction and leaves the look
            // straight ahead.
            const Vector3 away = -world.inverse().transformPoint(*target);
            if (lengthSquared(away) > SMALLEST_LOOK)
                look = normalized(away);
        }
    }
    const Vector3 sway = trackerSway(tracker.kind, frame.time, settings);
    const Vector3 direction = normalized(Vector3 {look.x + sway.x, look.y + sway.y, look.z});

    BoneTransform result = local;
    if (const std::optional<Quaternion> turned = lookRotation(direction, local)) {
        // Translation and scale move toward the bind pose by the weight; the rotation from this
        // blend is replaced on the next line by the turn toward the look.
        BoneTransform lookPose = blendTransforms(local, bind, tracker.weight);
        lookPose.rotation = slerpQuaternion(local.rotation, *turned, tracker.weight);
        const float limit = settings.angleLimit * std::numbers::pi_v<float>;
        // The limit is in parts of pi, so 0.25 allows 45 degrees from the bind pose. A larger turn
        // is dropped whole, not cut down to the limit, and the animated pose stands.
        if (turnAngle(lookPose.rotation, bind.rotation) <= limit)
            result = blendTransforms(local, lookPose, handsFactor);
    }
    // The smoother also runs when the look was dropped or a hand is close, so the way back to the
    // animated pose is gradual too.
    if (!tracker.smoother.stages.empty()) {
        tracker.smoother.setCurrent(result.rotation, frame.time);
        tracker.smoother.update(frame.time);
        result.rotation = tracker.smoother.output;
    }
    local = result;
    return true;
}

} // namespace kv
