/*
 * Keeps an oriented box and a sphere around it in step, and answers overlap questions by trying
 * the cheap sphere first and the box test after it. The pose setters meet in setPoseScaled, which
 * rebuilds both volumes together. Records hold the source values, and read derives the rest again.
 */
#include "core/volume/IntersectionOBBox.h"

#include "core/math/MathFields.h"
#include "core/volume/IntersectionFrustum.h"
#include "core/volume/IntersectionSphere.h"
#include "core/volume/VolumeOverlap.h"

namespace kv {

bool IntersectionOBBox::intersects(const Intersection& other) const
{
    // The type value vouches for the class behind each static_cast; a kind without a case never
    // intersects.
    switch (other.type()) {
    case INTERSECTION_BOX: {
        const auto& box2 = static_cast<const IntersectionOBBox&>(other);
        return overlapSphereSphere(bound, box2.bound) && overlapBoxBox(box, box2.box);
    }
    case INTERSECTION_SPHERE: {
        const auto& sphere = static_cast<const IntersectionSphere&>(other).sphere;
        return overlapSphereSphere(bound, sphere) && overlapBoxSphere(box, sphere);
    }
    case INTERSECTION_FRUSTUM:
        // Only the bound is tested, so a frustum that meets the sphere but misses the box still
        // counts.
        return overlapSphereFrustum(bound, static_cast<const IntersectionFrustum&>(other).frustum);
    default: return false;
    }
}

bool IntersectionOBBox::contains(const Vector3& point) const
{
    return overlapBoxSphere(box, setSphereVolume(point, 0.0f));
}

void IntersectionOBBox::setPose(const PoseMatrix& placement)
{
    setPoseScaled(placement, box.halfExtents);
}

void IntersectionOBBox::setPoseUniform(const PoseMatrix& placement, float size)
{
    // The bound must reach the corners, at size × √3 from the centre, or the
    // quick reject would drop boxes that do overlap.
    setPoseScaled(placement, {size, size, size});
}

void IntersectionOBBox::setPoseScaled(const PoseMatrix& placement, const Vector3& halfExtents)
{
    box = computeOBBox(halfExtents, placement);
    // Called from setPose, halfExtents is box.halfExtents itself, so this length is read from the
    // box just assigned.
    bound = setSphereVolumePose(placement, length(halfExtents));
}

int32_t IntersectionOBBox::write(DataStream& stream) const
{
    FieldWriter out(stream);
    out(box.pose)(box.halfExtents)(bound.pose)(bound.radius);
    return out.result();
}

int32_t IntersectionOBBox::read(DataStream& stream)
{
    // Locals keep the current volume untouched when the stream fails partway.
    BoxData loadedBox;
    BoundingSphere loadedBound;
    FieldReader in(stream, "box volume");
    in(loadedBox.pose)(loadedBox.halfExtents)(loadedBound.pose)(loadedBound.radius);
    if (in.failed())
        return in.result();
    loadedBox.updateCorners();
    loadedBound.updateDerived();
    box = loadedBox;
    bound = loadedBound;
    return in.result();
}

} // namespace kv
