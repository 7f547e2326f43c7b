/*
 * Implements the directed light, whose reach is a box in front of its origin. The stored state is
 * the pose, radius, distance and two texture references; the inverse pose, the texture mapping,
 * the box and the inverse range are derived from it. The constructor, the setters and readBody
 * each finish with recompute, so the const getters can hand out the derived members as they stand.
 * A new setter has to do the same.
 */
#include "scene/light/KvLightDirect.h"

#include "core/math/MathFields.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"
#include "core/xml/XmlTag.h"
#include "scene/light/FfpLightSettings.h"

namespace kv {

namespace {

void addVectorTag(XmlTag& parent, const char* name, const Vector3& v)
{
    XmlTag& tag = parent.addChild(name);
    tag.setAttribute("class", "Vector");
    tag.setAttribute("x", "%f", static_cast<double>(v.x));
    tag.setAttribute("y", "%f", static_cast<double>(v.y));
    tag.setAttribute("z", "%f", static_cast<double>(v.z));
}

} // namespace

KvLight_DIRECT::KvLight_DIRECT()
{
    recompute();
}

KvLight_DIRECT::~KvLight_DIRECT()
{
    // The members are gone by the time the base destructor runs, so the report and the release
    // both have to happen here.
    reportAtDestruction();
    for (TextureRef& texture : projected)
        texture.release(false);
}

void KvLight_DIRECT::fillDeviceLight(platform::GfxLight& out, const platform::GfxMaterial& surface) const
{
    const FfpLightSettings& settings = ffpLightSettings();
    out = platform::GfxLight {};
    const float scale = 0.5f * settings.diffuseMult;
    out.diffuse = {diffuse[0] * surface.diffuse.r * scale, diffuse[1] * surface.diffuse.g * scale,
                   diffuse[2] * surface.diffuse.b * scale, 0.0f};
    out.type = platform::GFX_LIGHT_DIRECTIONAL;
    out.falloff = 1.0f;
    out.attenuation0 = 1.0f;
    // With a distance of 20 and a radiusMult of 1.5 a ranged light reaches 30. Only the range
    // depends on the flag here; attenuation0 is 1 either way.
    out.range = (flags & FLAG_RANGED) ? settings.radiusMult * distance_ : UNRANGED;
}

std::unique_ptr<KvLight> KvLight_DIRECT::clone() const
{
    auto copy = std::make_unique<KvLight_DIRECT>();
    copy->copyBase(*this);
    copy->radius_ = radius_;
    copy->distance_ = distance_;
    copy->pose_ = pose_;
    for (size_t i = 0; i < projected.size(); ++i)
        copy->projected[i].copy(projected[i]);
    // The derived members are copied too, because the new light's constructor worked them out from
    // the default pose and sizes.
    copy->inversePose_ = inversePose_;
    copy->textureSpace_ = textureSpace_;
    copy->volume_ = volume_;
    copy->inverseRange_ = inverseRange_;
    return copy;
}

XmlTag& KvLight_DIRECT::exportXml(XmlTag& parent, int32_t number) const
{
    XmlTag& tag = KvLight::exportXml(parent, number);
    XmlTag& data = tag.addChild("data");
    data.setAttribute("radius", "%f", static_cast<double>(radius_));
    data.setAttribute("distance", "%f", static_cast<double>(distance_));
    XmlTag& pose = data.addChild("pose");
    addVectorTag(pose, "x", pose_.rotation.row[0]);
    addVectorTag(pose, "y", pose_.rotation.row[1]);
    addVectorTag(pose, "z", pose_.rotation.row[2]);
    addVectorTag(pose, "c", pose_.origin);
    return tag;
}

TextureRef* KvLight_DIRECT::texture(int32_t index)
{
    return index >= 0 && index < TEXTURE_COUNT ? &projected[static_cast<size_t>(index)] : nullptr;
}

void KvLight_DIRECT::setPose(const PoseMatrix& pose)
{
    pose_ = pose;
    recompute();
}

void KvLight_DIRECT::setRadius(float radius)
{
    radius_ = radius;
    recompute();
}

void KvLight_DIRECT::setDistance(float distance)
{
    distance_ = distance;
    recompute();
}

int32_t KvLight_DIRECT::writeBody(DataStream& stream) const
{
    // The order is textures, radius, distance, pose, and readBody must match it. A point light
    // stores its pose before its radius.
    FieldWriter out(stream);
    for (const TextureRef& texture : projected)
        out.part([&texture](DataStream& s) { return writeTexture(s, texture); });
    out(radius_)(distance_)(pose_);
    return out.result();
}

int32_t KvLight_DIRECT::readBody(DataStream& stream)
{
    FieldReader in(stream, "direct light record");
    for (TextureRef& texture : projected)
        in.part([&texture](DataStream& s) { return texture.read(s); });
    in(radius_)(distance_)(pose_);
    // Runs after a failed read as well, so the derived members agree with whatever the fields then
    // hold.
    recompute();
    return in.result();
}

bool KvLight_DIRECT::allocateTextures(TextureManager& textures, int32_t quality)
{
    bool loaded = true;
    // allocate stands to the left of &&, so the second texture is still tried when the first one
    // fails.
    for (TextureRef& texture : projected)
        loaded = texture.allocate(textures, quality, 0, 0, true, false) && loaded;
    // Half a light is not drawn: what did load goes back.
    if (!loaded)
        releaseTextures();
    return loaded;
}

void KvLight_DIRECT::releaseTextures()
{
    for (TextureRef& texture : projected)
        texture.release(false);
}

void KvLight_DIRECT::recompute()
{
    inverseRange_ = inverseOf(distance_);
    inversePose_ = pose_.inverse();
    const float across = inverseOf(2.0f * radius_);
    // For radius 4 and distance 10 the scales are 1/8, 1/8 and 1/10. With the 0.5 offset x = -4
    // lands on 0 and x = 4 on 1, while z = 10 lands on 1.
    textureSpace_.rotation = Matrix3 {{{across, 0.0f, 0.0f}, {0.0f, across, 0.0f}, {0.0f, 0.0f, inverseOf(distance_)}}};
    textureSpace_.origin = {0.5f, 0.5f, 0.0f};
    // The pose's origin lies on the near face of the box, so the centre moves half the distance
    // along the third axis: 5 ahead for a distance of 10, with a half depth of 5.
    PoseMatrix centred = pose_;
    centred.origin = pose_.origin + pose_.rotation.row[2] * (0.5f * distance_);
    volume_.setPoseScaled(centred, {radius_, radius_, 0.5f * distance_});
}

} // namespace kv
