// Bounding volumes with one interface: an oriented box, a sphere and a view
// frustum. Owners place them with a PoseMatrix, test them against each other
// and save them in a type-tagged stream form.
#pragma once

#include "core/math/PoseMatrix.h"
#include "core/math/Vector3.h"

#include <cstdint>
#include <memory>

namespace kv {

class DataStream;

enum IntersectionType : int32_t {
    INTERSECTION_BOX = 0,
    INTERSECTION_SPHERE = 1,
    INTERSECTION_FRUSTUM = 2,
    // The stream tag of "no volume".
    INTERSECTION_NONE = 4,
};

class Intersection {
public:
    virtual ~Intersection() = default;

    virtual int32_t type() const = 0;
    // Dispatches on other's type; unknown types never intersect.
    virtual bool intersects(const Intersection& other) const = 0;
    // The point lies inside or on the surface: the overlap test with a sphere
    // of radius 0 at the point, so it ignores what that test ignores.
    virtual bool contains(const Vector3& point) const = 0;
    // Re-places the volume keeping its size.
    virtual void setPose(const PoseMatrix& pose) = 0;
    // Places a volume of the same extent size along every axis.
    virtual void setPoseUniform(const PoseMatrix& pose, float size) = 0;
    // Places a volume of the given half extents.
    virtual void setPoseScaled(const PoseMatrix& pose, const Vector3& halfExtents) = 0;
    virtual PoseMatrix pose() const = 0;
    virtual float radius() const = 0;
    // The class record (without the type tag); bytes moved or negative.
    [[nodiscard]] virtual int32_t write(DataStream& stream) const = 0;
    // A failed read leaves the volume as it was.
    [[nodiscard]] virtual int32_t read(DataStream& stream) = 0;

protected:
    Intersection() = default;
    Intersection(const Intersection&) = default;
    Intersection& operator=(const Intersection&) = default;
};

// A new volume of type 0 (box), 1 (sphere) or 2 (frustum). Type 4 gives none
// silently; any other logs "Unsupported intersection type" and gives none.
std::unique_ptr<Intersection> createIntersection(int32_t type);

// The int32 type (4 for none) and the volume's record; bytes or negative.
[[nodiscard]] int32_t writeIntersection(DataStream& stream, const Intersection* volume);

// Reads what writeIntersection wrote into volume (null for type 4); bytes or
// negative. On failure volume is left as it was.
[[nodiscard]] int32_t readIntersection(DataStream& stream, std::unique_ptr<Intersection>& volume);

} // namespace kv
