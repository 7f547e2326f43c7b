/*
 * Implements the point light, whose reach is a sphere about its pose's origin. The pose, the
 * radius and one texture reference are stored; recompute derives the inverse pose, the sphere and
 * the inverse range whenever the pose or radius is set or read. The stored radius and the
 * effective one from radius() can differ, since the latter depends on the current detail level.
 * Saving, XML export and the device light use the stored radius, the sphere and inverse range the
 * effective one.
 */
#include "scene/light/KvLightPoint.h"

#include "core/math/MathFields.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"
#include "core/xml/XmlTag.h"
#include "scene/light/FfpLightSettings.h"

namespace kv {

KvLight_POINT::KvLight_POINT()
{
    recompute();
}

KvLight_POINT::~KvLight_POINT()
{
    reportAtDestruction();
    projected.release(false);
}

void KvLight_POINT::fillDeviceLight(platform::GfxLight& out, const platform::GfxMaterial& surface) const
{
    const FfpLightSettings& settings = ffpLightSettings();
    out = platform::GfxLight {};
    const float scale = 0.5f * settings.diffuseMult;
    out.diffuse = {diffuse[0] * surface.diffuse.r * scale, diffuse[1] * surface.diffuse.g * scale,
                   diffuse[2] * surface.diffuse.b * scale, 0.0f};
    out.type = platform::GFX_LIGHT_POINT;
    out.falloff = 1.0f;
    // Only a ranged light takes the settings' attenuation. Its range comes from radius_, so the
    // touch multiplier has no part in it.
    if (flags & FLAG_RANGED) {
        out.attenuation0 = settings.attenuation0;
        out.attenuation1 = settings.attenuation1;
        out.attenuation2 = settings.attenuation2;
        out.range = settings.radiusMult * radius_;
    } else {
        out.attenuation0 = 1.0f;
        out.range = UNRANGED;
    }
}

std::unique_ptr<KvLight> KvLight_POINT::clone() const
{
    auto copy = std::make_unique<KvLight_POINT>();
    copy->copyBase(*this);
    copy->pose_ = pose_;
    copy->radius_ = radius_;
    copy->projected.copy(projected);
    // Copied rather than recomputed, so the clone keeps the sphere and inverse range of the source
    // even if the detail level has changed since.
    copy->inversePose_ = inversePose_;
    copy->volume_ = volume_;
    copy->inverseRange_ = inverseRange_;
    return copy;
}

XmlTag& KvLight_POINT::exportXml(XmlTag& parent, int32_t number) const
{
    XmlTag& tag = KvLight::exportXml(parent, number);
    XmlTag& data = tag.addChild("data");
    data.setAttribute("radius", "%f", static_cast<double>(radius_));
    // This is the inverse of the effective reach: at detail level 0 with a touch multiplier of 2,
    // a stored radius of 10 is exported with 0.05.
    data.setAttribute("attenuation", "%f", static_cast<double>(inverseRange_));
    XmlTag& position = data.addChild("position");
    position.setAttribute("class", "Vector");
    position.setAttribute("x", "%f", static_cast<double>(pose_.origin.x));
    position.setAttribute("y", "%f", static_cast<double>(pose_.origin.y));
    position.setAttribute("z", "%f", static_cast<double>(pose_.origin.z));
    return tag;
}

TextureRef* KvLight_POINT::texture(int32_t)
{
    return &projected;
}

void KvLight_POINT::setPose(const PoseMatrix& pose)
{
    pose_ = pose;
    recompute();
}

float KvLight_POINT::radius() const
{
    const FfpLightSettings& settings = ffpLightSettings();
    return settings.details() == 0 ? radius_ * settings.touchRadiusMult : radius_;
}

void KvLight_POINT::setRadius(float radius)
{
    radius_ = radius;
    recompute();
}

int32_t KvLight_POINT::writeBody(DataStream& stream) const
{
    FieldWriter out(stream);
    out.part([this](DataStream& s) { return writeTexture(s, projected); });
    // Writing radius_ keeps the touch multiplier out of the record; otherwise each save and load
    // at detail level 0 would apply it again.
    out(pose_)(radius_);
    return out.result();
}

int32_t KvLight_POINT::readBody(DataStream& stream)
{
    FieldReader in(stream, "point light record");
    in.part([this](DataStream& s) { return projected.read(s); });
    in(pose_)(radius_);
    recompute();
    return in.result();
}

bool KvLight_POINT::allocateTextures(TextureManager& textures, int32_t quality)
{
    return projected.allocate(textures, quality, 0, 0, true, false);
}

void KvLight_POINT::releaseTextures()
{
    projected.release(false);
}

void KvLight_POINT::recompute()
{
    // A stored radius of 10 with a touch multiplier of 1.5 gives a reach of 15 at detail level 0.
    // The sphere and inverse range keep that value until the next recompute, while radius()
    // follows the settings at once.
    const float reach = radius();
    inverseRange_ = inverseOf(reach);
    volume_.setPoseUniform(pose_, reach);
    inversePose_ = pose_.inverse();
}

} // namespace kv
