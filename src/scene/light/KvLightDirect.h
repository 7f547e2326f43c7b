// A directed light: it shines along the pose's third axis and reaches a box
// in front of its origin, radius to each side and distance deep.
#pragma once

#include "core/volume/IntersectionOBBox.h"
#include "render/resource/texture/TextureRef.h"
#include "scene/light/KvLight.h"

namespace kv {

class KvLight_DIRECT final : public KvLight {
public:
    static constexpr int32_t TEXTURE_COUNT = 2;

    KvLight_DIRECT();
    ~KvLight_DIRECT() override;

    void fillDeviceLight(platform::GfxLight& out, const platform::GfxMaterial& surface) const override;
    std::unique_ptr<KvLight> clone() const override;
    int32_t type() const override { return KIND_DIRECT; }
    XmlTag& exportXml(XmlTag& parent, int32_t number) const override;
    float inverseRange() const override { return inverseRange_; }
    Vector3 direction() const override { return pose_.rotation.row[2]; }
    TextureRef* texture(int32_t index) override;
    const PoseMatrix& inversePose() const override { return inversePose_; }
    // Light-local x and y from -radius..radius and z from 0..distance onto
    // 0..1; a zero radius or distance maps its axes to 0.
    const PoseMatrix& textureSpace() const override { return textureSpace_; }
    const PoseMatrix& pose() const override { return pose_; }
    void setPose(const PoseMatrix& pose) override;
    const Intersection& volume() const override { return volume_; }
    float radius() const override { return radius_; }
    void setRadius(float radius) override;
    float distance() const override { return distance_; }
    void setDistance(float distance) override;

    [[nodiscard]] int32_t writeBody(DataStream& stream) const override;
    [[nodiscard]] int32_t readBody(DataStream& stream) override;

    std::array<TextureRef, TEXTURE_COUNT> projected;

private:
    bool allocateTextures(TextureManager& textures, int32_t quality) override;
    void releaseTextures() override;
    void recompute();

    float radius_ = 1.0f;
    float distance_ = 1.0f;
    PoseMatrix pose_;
    PoseMatrix inversePose_;
    PoseMatrix textureSpace_;
    IntersectionOBBox volume_;
    float inverseRange_ = 1.0f;
};

} // namespace kv
