// Setting a model's pose, and the poses derived from it.
#include "model/ModelPose.h"

#include "core/log/Logger.h"
#include "model/Model.h"
#include "model/ModelSceneHost.h"
#include "model/ModelSettings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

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

// Under the camera-mode flag an element's sort key grows by this, less
// SORT_KEY_PER_UNIT for each unit of its distance from the camera: nearer
// elements sort later.
constexpr double SORT_KEY_NEAR = 100000000.0;
constexpr double SORT_KEY_PER_UNIT = 10000.0;

// The offset for an element whose box centre lies `distance` from the
// camera, truncated toward zero. Beyond about 210000 units the offset
// leaves the int32 range and is held at its least value; a distance that is
// no number (an unplaced box) gives no offset.
int32_t sortKeyOffsetAt(double distance)
{
    const double offset = std::trunc(SORT_KEY_NEAR - SORT_KEY_PER_UNIT * distance);
    if (std::isnan(offset))
        return 0;
    constexpr double least = static_cast<double>(std::numeric_limits<int32_t>::min());
    constexpr double most = static_cast<double>(std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(std::clamp(offset, least, most));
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
    if (data_)
        for (ModelElement& element : elements_)
            if ((element.flags & ModelElement::FLAG_SHOWN) != 0)
                element.refreshBounds();
    settleElementChanges();
    return true;
}

void Model::settleElementChanges()
{
    const std::optional<Vector3> camera = sortingCamera();
    for (ModelElement& element : elements_) {
        if ((element.flags & ModelElement::FLAG_CHANGED) != 0) {
            element.flags &= ~ModelElement::FLAG_CHANGED;
            if (data_ && (element.flags & ModelElement::FLAG_SHOWN) != 0)
                element.refreshBounds();
            // A skin that moved moves what the model's placement decides.
            if ((element.flags & ModelElement::FLAG_SKIN_CHANGED) != 0 && (flags & ModelFlag::PVS_PENDING) == 0)
                flags |= ModelFlag::PVS_PENDING | ModelFlag::PLACEMENT_DIRTY;
        }
        element.flags &= ~ModelElement::FLAG_SKIN_CHANGED;
        element.sortKeyOffset = 0;
        if (camera) {
            const Vector3& centre = element.currentSlot().box.box.pose.origin;
            element.sortKeyOffset = sortKeyOffsetAt(static_cast<double>(length(*camera - centre)));
        }
    }
}

std::optional<Vector3> Model::sortingCamera() const
{
    Vector3 position;
    if (!modelSettings().cameraMode() || !sceneHost_ || !sceneHost_->cameraPosition(position))
        return std::nullopt;
    return position;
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
    out = poseWithScaledAxes(pose_, scale_);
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

bool Model::eyeTarget(Vector3& out) const
{
    // The controller's eyes across the ground, at the height of the head.
    PoseMatrix eyes;
    if (!controllerSlot_ || !controllerSlot_->eyeGet(eyes))
        return false;
    PoseMatrix head;
    headPose(head);
    out = {eyes.origin.x, head.origin.y, eyes.origin.z};
    return true;
}

bool Model::isRightHanded(const PoseMatrix& placement)
{
    const Matrix3& m = placement.rotation;
    return dot(m.row[0], cross(m.row[1], m.row[2])) > 0.0f;
}

} // namespace kv
