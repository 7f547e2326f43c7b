// A camera's view frustum. It is placed through setFrustumAngles and
// setFrustumPoses, not through the placement operations, which do nothing.
#pragma once

#include "core/volume/FrustumData.h"
#include "core/volume/Intersection.h"

namespace kv {

class IntersectionFrustum final : public Intersection {
public:
    // projection (64), five pairs of local and world normal (120), cameraPose
    // (48), secondPose (48), far (4).
    static constexpr int32_t RECORD_SIZE = 64 + FrustumData::NORMAL_COUNT * 2 * 12 + 48 + 48 + 4;
    static_assert(RECORD_SIZE == 284);
    static constexpr float RADIUS = 0.1f;

    int32_t type() const override { return INTERSECTION_FRUSTUM; }
    // Two frusta never intersect.
    bool intersects(const Intersection& other) const override;
    // Between the apex plane and the far plane and inside the four sides;
    // the near plane is not tested.
    bool contains(const Vector3& point) const override;
    void setPose(const PoseMatrix&) override {}
    void setPoseUniform(const PoseMatrix&, float) override {}
    void setPoseScaled(const PoseMatrix&, const Vector3&) override {}
    PoseMatrix pose() const override { return frustum.cameraPose; }
    float radius() const override { return RADIUS; }
    [[nodiscard]] int32_t write(DataStream& stream) const override;
    [[nodiscard]] int32_t read(DataStream& stream) override;

    FrustumData frustum;
};

} // namespace kv
