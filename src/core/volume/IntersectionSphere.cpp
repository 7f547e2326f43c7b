/*
 * Answers overlap questions for a sphere by handing it to the shared overlap tests, chosen by the
 * other volume's type. The pose setters and read replace the sphere's values together with those
 * derived from them, since the tests use the stored squares and poses directly.
 */
#include "core/volume/IntersectionSphere.h"

#include "core/math/MathFields.h"
#include "core/volume/IntersectionFrustum.h"
#include "core/volume/IntersectionOBBox.h"
#include "core/volume/VolumeOverlap.h"

namespace kv {

bool IntersectionSphere::intersects(const Intersection& other) const
{
    switch (other.type()) {
    case INTERSECTION_BOX: {
        const auto& box = static_cast<const IntersectionOBBox&>(other);
        // The box's bound rejects distant spheres before the per-axis test runs.
        return overlapSphereSphere(box.bound, sphere) && overlapBoxSphere(box.box, sphere);
    }
    case INTERSECTION_SPHERE:
        return overlapSphereSphere(sphere, static_cast<const IntersectionSphere&>(other).sphere);
    case INTERSECTION_FRUSTUM:
        return overlapSphereFrustum(sphere, static_cast<const IntersectionFrustum&>(other).frustum);
    default: return false;
    }
}

bool IntersectionSphere::contains(const Vector3& point) const
{
    // A point is a sphere of radius 0, so one exactly on the surface is contained.
    return overlapSphereSphere(sphere, setSphereVolume(point, 0.0f));
}

void IntersectionSphere::setPose(const PoseMatrix& placement)
{
    sphere.pose = placement;
    // The inverse is stored beside the pose and has to follow it; the radius and its square do not
    // depend on the pose.
    sphere.inversePose = placement.inverse();
}

void IntersectionSphere::setPoseUniform(const PoseMatrix& placement, float size)
{
    sphere = setSphereVolumePose(placement, size);
}

void IntersectionSphere::setPoseScaled(const PoseMatrix& placement, const Vector3& halfExtents)
{
    sphere = setSphereVolumePose(placement, length(halfExtents));
}

int32_t IntersectionSphere::write(DataStream& stream) const
{
    FieldWriter out(stream);
    out(sphere.pose)(sphere.radius);
    return out.result();
}

int32_t IntersectionSphere::read(DataStream& stream)
{
    // A failed read returns before the assignment, so the old sphere survives it.
    BoundingSphere loaded;
    FieldReader in(stream, "sphere volume");
    in(loaded.pose)(loaded.radius);
    if (in.failed())
        return in.result();
    loaded.updateDerived();
    sphere = loaded;
    return in.result();
}

} // namespace kv
