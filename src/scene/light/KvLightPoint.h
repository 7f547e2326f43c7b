// A point light: its reach is a sphere about the pose's origin.
#pragma once

#include "core/volume/IntersectionSphere.h"
#include "render/resource/texture/TextureRef.h"
#include "scene/light/KvLight.h"

namespace kv {

class KvLight_POINT final : public KvLight {
public:
    KvLight_POINT();
    ~KvLight_POINT() override;

    void fillDeviceLight(platform::GfxLight& out, const platform::GfxMaterial& surface) const override;
    std::unique_ptr<KvLight> clone() const override;
    int32_t type() const override { return KIND_POINT; }
    XmlTag& exportXml(XmlTag& parent, int32_t number) const override;
    // As it was when the pose or radius was last set.
    float inverseRange() const override { return inverseRange_; }
    // Point lights shine down where a direction is asked for.
    Vector3 direction() const override { return {0.0f, -1.0f, 0.0f}; }
    TextureRef* texture(int32_t index) override;
    const PoseMatrix& inversePose() const override { return inversePose_; }
    const PoseMatrix& textureSpace() const override { return inversePose_; }
    const PoseMatrix& pose() const override { return pose_; }
    void setPose(const PoseMatrix& pose) override;
    const Intersection& volume() const override { return volume_; }
    float radius() const override;
    void setRadius(float radius) override;
    float distance() const override { return radius(); }
    // A point light has no distance of its own.
    void setDistance(float) override {}
    // The radius as stored, whatever the detail level.
    float storedRadius() const { return radius_; }

    [[nodiscard]] int32_t writeBody(DataStream& stream) const override;
    [[nodiscard]] int32_t readBody(DataStream& stream) override;

    TextureRef projected;

private:
    bool allocateTextures(TextureManager& textures, int32_t quality) override;
    void releaseTextures() override;
    void recompute();

    PoseMatrix pose_;
    float radius_ = 1.0f;
    PoseMatrix inversePose_;
    IntersectionSphere volume_;
    float inverseRange_ = 1.0f;
};

} // namespace kv
