/*
 * Composes a mesh's world placement from its own placement and the model's scaled pose, keeping
 * nothing between calls.
 */
#include "model/MemberPlacement.h"

namespace kv {

PoseMatrix poseWithScaledAxes(const PoseMatrix& pose, const Vector3& scale)
{
    PoseMatrix scaled = pose;
    // Each row is one axis, so scale (2, 1, 1) doubles only the first; the origin is copied
    // unscaled.
    scaled.rotation.row[0] = pose.rotation.row[0] * scale[0];
    scaled.rotation.row[1] = pose.rotation.row[1] * scale[1];
    scaled.rotation.row[2] = pose.rotation.row[2] * scale[2];
    return scaled;
}

PoseMatrix composeMemberPlacement(const PoseMatrix& meshPlacement, const PoseMatrix& pose, const Vector3& scale)
{
    PoseMatrix out = meshPlacement;
    out.multiply(poseWithScaledAxes(pose, scale));
    return out;
}

} // namespace kv
