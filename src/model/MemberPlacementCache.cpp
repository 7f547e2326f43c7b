/*
 * Composes a mesh's world placement and keeps the last result, composing again only when one of
 * the three inputs changes its bits.
 */
#include "model/MemberPlacementCache.h"

namespace kv {

// Both are floats laid end to end: their bits have no padding to compare.
static_assert(sizeof(PoseMatrix) == 12 * sizeof(float) && sizeof(Vector3) == 3 * sizeof(float));

PoseMatrix poseWithScaledAxes(const PoseMatrix& pose, const Vector3& scale)
{
    PoseMatrix scaled = pose;
    // Only the axes are scaled; the origin keeps the value copied above.
    scaled.rotation.row[0] = pose.rotation.row[0] * scale[0];
    scaled.rotation.row[1] = pose.rotation.row[1] * scale[1];
    scaled.rotation.row[2] = pose.rotation.row[2] * scale[2];
    return scaled;
}

PoseMatrix MemberPlacementCache::compose(const PoseMatrix& meshPlacement, const PoseMatrix& pose, const Vector3& scale)
{
    PoseMatrix out = meshPlacement;
    out.multiply(poseWithScaledAxes(pose, scale));
    return out;
}

// The reference is to the member, so a later call with other inputs changes what an earlier caller
// sees.
const PoseMatrix& MemberPlacementCache::placementOf(
    const PoseMatrix& meshPlacement, const PoseMatrix& pose, const Vector3& scale)
{
    // A miss also stores the new key, so placement_ must be renewed at once, or the next call
    // would match and get the old placement.
    if (!key_.holdsOrTakes(meshPlacement, pose, scale))
        placement_ = compose(meshPlacement, pose, scale);
    return placement_;
}

} // namespace kv
