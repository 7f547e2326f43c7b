// An oriented box with a bounding sphere used for the quick reject.
#pragma once

#include "core/volume/BoundingSphere.h"
#include "core/volume/BoxData.h"
#include "core/volume/Intersection.h"

namespace kv {

// Both members describe one volume. Code that writes box directly must also keep bound around it,
// because intersects rejects on bound before it looks at box.
class IntersectionOBBox final : public Intersection {
public:
    // pose (48), halfExtents (12), bound pose (48), bound radius (4).
    static constexpr int32_t RECORD_SIZE = 48 + 12 + 48 + 4;
    // A pose is twelve 4-byte floats. A field added to write and read has to be added to this sum
    // too.
    static_assert(RECORD_SIZE == 112);

    // Other volumes cast to this class on the strength of this value.
    int32_t type() const override { return INTERSECTION_BOX; }
    bool intersects(const Intersection& other) const override;
    bool contains(const Vector3& point) const override;
    void setPose(const PoseMatrix& pose) override;
    void setPoseUniform(const PoseMatrix& pose, float size) override;
    void setPoseScaled(const PoseMatrix& pose, const Vector3& halfExtents) override;
    PoseMatrix pose() const override { return box.pose; }
    float radius() const override { return bound.radius; }
    [[nodiscard]] int32_t write(DataStream& stream) const override;
    [[nodiscard]] int32_t read(DataStream& stream) override;

    BoxData box;
    BoundingSphere bound;
};

} // namespace kv
