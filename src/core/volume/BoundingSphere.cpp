/*
 * Builds sphere records with unit axes, moving any scale in the pose into the radius.
 */
#include "core/volume/BoundingSphere.h"

#include <algorithm>

namespace kv {

void BoundingSphere::updateDerived()
{
    radiusSquared = radius * radius;
    inversePose = pose.inverse();
}

BoundingSphere setSphereVolumePose(const PoseMatrix& pose, float radius)
{
    BoundingSphere sphere;
    sphere.pose = pose;
    float longest = 0.0f;
    for (Vector3& axis : sphere.pose.rotation.row) {
        // The length is taken before the axis is normalised; axis lengths 1, 2 and 3 with radius 2
        // give radius 6.
        longest = std::max(longest, length(axis));
        axis = normalized(axis);
    }
    sphere.radius = radius * longest;
    sphere.updateDerived();
    return sphere;
}

BoundingSphere setSphereVolume(const Vector3& centre, float radius)
{
    return setSphereVolumePose(PoseMatrix::translation(centre), radius);
}

} // namespace kv
