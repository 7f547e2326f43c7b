// A sphere volume.
#pragma once

#include "core/volume/BoundingSphere.h"
#include "core/volume/Intersection.h"

namespace kv {

class IntersectionSphere final : public Intersection {
public:
    // pose (48), radius (4).
    static constexpr int32_t RECORD_SIZE = 48 + 4;
    static_assert(RECORD_SIZE == 52);

    int32_t type() const override { return INTERSECTION_SPHERE; }
    bool intersects(const Intersection& other) const override;
    bool contains(const Vector3& point) const override;
    // Takes pose as it is (axes not normalised) and keeps the radius.
    void setPose(const PoseMatrix& pose) override;
    void setPoseUniform(const PoseMatrix& pose, float size) override;
    // The radius is the length of halfExtents.
    void setPoseScaled(const PoseMatrix& pose, const Vector3& halfExtents) override;
    PoseMatrix pose() const override { return sphere.pose; }
    float radius() const override { return sphere.radius; }
    [[nodiscard]] int32_t write(DataStream& stream) const override;
    [[nodiscard]] int32_t read(DataStream& stream) override;

    BoundingSphere sphere;
};

} // namespace kv
