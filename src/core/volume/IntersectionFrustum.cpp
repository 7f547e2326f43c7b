/*
 * Tests a view frustum against spheres, boxes and points, and streams its record. A point is
 * tested as a sphere of radius 0; a box must first pass with its bounding sphere, then with the
 * box itself.
 */
#include "core/volume/IntersectionFrustum.h"

#include "core/math/MathFields.h"
#include "core/volume/IntersectionOBBox.h"
#include "core/volume/IntersectionSphere.h"
#include "core/volume/VolumeOverlap.h"

namespace kv {

bool IntersectionFrustum::intersects(const Intersection& other) const
{
    // The casts below rely on type() matching the real class of other.
    switch (other.type()) {
    case INTERSECTION_BOX: {
        const auto& box = static_cast<const IntersectionOBBox&>(other);
        return overlapSphereFrustum(box.bound, frustum) && overlapBoxFrustum(box.box, frustum);
    }
    case INTERSECTION_SPHERE:
        return overlapSphereFrustum(static_cast<const IntersectionSphere&>(other).sphere, frustum);
    default: return false;
    }
}

bool IntersectionFrustum::contains(const Vector3& point) const
{
    return overlapSphereFrustum(setSphereVolume(point, 0.0f), frustum);
}

int32_t IntersectionFrustum::write(DataStream& stream) const
{
    FieldWriter out(stream);
    out(frustum.projection);
    for (int i = 0; i < FrustumData::NORMAL_COUNT; ++i)
        out(frustum.localNormals[i])(frustum.worldNormals[i]);
    out(frustum.cameraPose)(frustum.secondPose)(frustum.far);
    return out.result();
}

int32_t IntersectionFrustum::read(DataStream& stream)
{
    FrustumData loaded;
    FieldReader in(stream, "frustum volume");
    in(loaded.projection);
    // Local and world normals alternate in the order write emits them; changing one side alone
    // breaks stored records.
    for (int i = 0; i < FrustumData::NORMAL_COUNT; ++i)
        in(loaded.localNormals[i])(loaded.worldNormals[i]);
    in(loaded.cameraPose)(loaded.secondPose)(loaded.far);
    if (in.failed())
        return in.result();
    // Fields are read into a local copy, so a failed read can't leave the frustum half changed.
    frustum = loaded;
    return in.result();
}

} // namespace kv
