/*
 * Builds oriented boxes by moving the pose's scale into the half extents, then deriving the
 * corners.
 */
#include "core/volume/BoxData.h"

namespace kv {

void BoxData::updateCorners()
{
    const Vector3 x = pose.rotation.row[0] * halfExtents.x;
    const Vector3 y = pose.rotation.row[1] * halfExtents.y;
    const Vector3 z = pose.rotation.row[2] * halfExtents.z;
    const Vector3 o = pose.origin;
    // Goes round the xy face; with unit axes at the origin and half extents (1, 2, 3), corner 0 is
    // (-1, -2, -3) and corner 6 is (1, 2, 3).
    const Vector3 ring[4] = {-x - y, -x + y, x + y, x - y};
    for (int i = 0; i < 4; ++i) {
        corners[i] = o + ring[i] - z;
        corners[i + 4] = o + ring[i] + z;
    }
}

BoxData computeOBBox(const Vector3& halfExtents, const PoseMatrix& pose)
{
    BoxData box;
    box.pose = pose;
    for (int i = 0; i < 3; ++i) {
        Vector3& axis = box.pose.rotation.row[i];
        box.halfExtents[i] = halfExtents[i] * length(axis);
        axis = normalized(axis);
    }
    box.updateCorners();
    return box;
}

} // namespace kv
