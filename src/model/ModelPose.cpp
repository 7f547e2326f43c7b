// Setting a model's pose, and the poses derived from it.
#include "model/ModelPose.h"

#include "core/log/Logger.h"
#include "model/Model.h"

#include <cmath>

namespace kv {

namespace {

bool poseMoved(const PoseMatrix& a, const PoseMatrix& b)
{
    for (int axis = 0; axis < 3; ++axis)
        for (int i = 0; i < 3; ++i)
            if (std::fabs(a.rotation.row[axis][i] - b.rotation.row[axis][i]) > Model::POSE_THRESHOLD)
                return true;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(a.origin[i] - b.origin[i]) > Model::POSE_THRESHOLD)
            return true;
    return false;
}

} // namespace

void blendPoses(PoseMatrix& out, const PoseMatrix& a, const PoseMatrix& b, float t)
{
    const float s = 1.0f - t;
    PoseMatrix blended;
    for (int axis = 0; axis < 3; ++axis) {
        const Vector3& from = a.rotation.row[axis];
        const Vector3& to = b.rotation.row[axis];
        const float reach = s * length(from) + t * length(to);
        const Vector3 mixed = from * s + to * t;
        const float mixedLength = length(mixed);
        // Opposite axes cancel half-way: keep the nearer end's direction
        // rather than dividing by nothing.
        Vector3 direction;
        if (mixedLength > 1e-6f && std::isfinite(mixedLength))
            direction = mixed * (1.0f / mixedLength);
        else {
            const Vector3& nearer = t < 0.5f ? from : to;
            const float nearerLength = length(nearer);
            direction = nearerLength > 0.0f ? nearer * (1.0f / nearerLength) : Vector3 {};
        }
        blended.rotation.row[axis] = direction * reach;
    }
    blended.origin = a.origin * s + b.origin * t;
    out = blended;
}

void Model::markPlacementDirty()
{
    if (pvsIndex >= 0)
        flags |= ModelFlag::PVS_PENDING;
    flags |= ModelFlag::PLACEMENT_DIRTY;
}

bool Model::setPose(const PoseMatrix& pose)
{
    const bool changed = poseMoved(pose, pose_);
    if (changed)
        flags |= ModelFlag::POSE_CHANGED;
    pose_ = pose;
    inversePose_ = pose.inverse();
    if (!changed)
        return false;
    markPlacementDirty();
    return true;
}

bool Model::setScaledPose(const PoseMatrix& placement, PoseMatrix& out)
{
    Vector3 lengths;
    for (int axis = 0; axis < 3; ++axis)
        lengths[axis] = length(placement.rotation.row[axis]);
    for (int axis = 0; axis < 3; ++axis) {
        if (!(lengths[axis] > 0.0f) || !std::isfinite(lengths[axis]))
            return logger().error("Model [%s]: placement axis %i has no length: pose kept", name().c_str(), axis);
    }
    scale_ = lengths;
    out = placement;
    for (int axis = 0; axis < 3; ++axis)
        out.rotation.row[axis] = placement.rotation.row[axis] * (1.0f / lengths[axis]);
    (void)setPose(pose_);
    if (controllerSlot_)
        controllerSlot_->call("placement changed");
    return true;
}

bool Model::setDirection(const Vector3& direction)
{
    const Vector3 flat {direction.x, 0.0f, direction.z};
    const float reach = length(flat);
    if (!(reach > 0.0f) || !std::isfinite(reach))
        return logger().error("Model [%s]: direction without a horizontal part: pose kept", name().c_str());
    PoseMatrix turned = pose_;
    turned.rotation.row[0] = flat * (1.0f / reach);
    turned.rotation.row[1] = Vector3 {0.0f, 1.0f, 0.0f};
    turned.rotation.row[2] = normalized(cross(turned.rotation.row[0], turned.rotation.row[1]));
    (void)setPose(turned);
    return true;
}

void Model::scaledPose(PoseMatrix& out) const
{
    out = pose_;
    for (int axis = 0; axis < 3; ++axis)
        out.rotation.row[axis] = pose_.rotation.row[axis] * scale_[axis];
}

void Model::facingPose(PoseMatrix& out) const
{
    out = pose_;
    out.rotation.row[0] = pose_.rotation.row[2];
    out.rotation.row[2] = -pose_.rotation.row[0];
}

float Model::eyeHeight(bool) const
{
    // The skeleton is empty: the height of the data's bounds.
    return hasBounds_ ? boundsMax_.y - boundsMin_.y : 0.0f;
}

bool Model::eyeTarget(Vector3&) const
{
    // No controller gives an eye pose yet.
    return false;
}

bool Model::isRightHanded(const PoseMatrix& placement)
{
    const Matrix3& m = placement.rotation;
    return dot(m.row[0], cross(m.row[1], m.row[2])) > 0.0f;
}

} // namespace kv
