// A light's rebuild: its light set, the bits copied from its data, the
// volume it reaches, its range and texture space, and the record model
// drawing reads.
#include "scene/Light.h"

#include "core/log/Logger.h"
#include "core/resource/kinds/LightSet.h"
#include "core/util/PackColor.h"
#include "core/volume/IntersectionOBBox.h"
#include "core/volume/IntersectionSphere.h"
#include "render/resource/texture/TextureRef.h"
#include "scene/light/KvLight.h"

#include <algorithm>

namespace kv {

// The light's own bits are the record's bits of the same meaning.
static_assert(Light::FLAG_LIGHTS_EXTERIOR == ELEMENT_LIGHT_EXTERIOR && Light::FLAG_LIGHTS_INTERIOR == ELEMENT_LIGHT_INTERIOR &&
    Light::FLAG_HOLLYWOOD == ELEMENT_LIGHT_THREE_PASSES && Light::FLAG_POINT == ELEMENT_LIGHT_POINT);

namespace {

// 1 / value; a zero divisor gives 0, so a light without reach reaches
// nothing rather than everything.
float reciprocalOrZero(float value)
{
    return value != 0.0f ? 1.0f / value : 0.0f;
}

// Starts from zero, so a condition that fails leaves its bit out; rebuild() clears DATA_FLAGS
// before it merges the result in.
uint32_t dataDerivedFlags(KvLight& data)
{
    uint32_t bits = 0;
    const auto when = [&bits](bool condition, uint32_t bit) {
        if (condition)
            bits |= bit;
    };
    when(data.mode == KvLight::MODE_HOLLYWOOD, Light::FLAG_HOLLYWOOD);
    when((data.flags & KvLight::FLAG_RANGED) != 0, Light::FLAG_RANGED);
    const TextureRef* second = data.texture(1);
    const TextureRef* first = data.texture(0);
    when(second && second->present(), Light::FLAG_SECOND_TEXTURE);
    when(first && first->present(), Light::FLAG_FIRST_TEXTURE);
    when(data.type() == KvLight::KIND_POINT, Light::FLAG_POINT);
    when(data.type() == KvLight::KIND_DIRECT, Light::FLAG_DIRECT);
    when((data.flags & KvLight::FLAG_SHADOW) != 0, Light::FLAG_SHADOW);
    when((data.flags & KvLight::FLAG_FILL) != 0, Light::FLAG_FILL);
    when(data.material == KvLight::MATERIAL_EXTERIOR || data.material == KvLight::MATERIAL_BOTH,
        Light::FLAG_LIGHTS_EXTERIOR);
    when(data.material == KvLight::MATERIAL_INTERIOR || data.material == KvLight::MATERIAL_BOTH,
        Light::FLAG_LIGHTS_INTERIOR);
    // Black is judged on the packed colour, not on the three floats.
    when(packColorRGB(data.diffuse[0], data.diffuse[1], data.diffuse[2]) == 0, Light::FLAG_BLACK);
    return bits;
}

} // namespace

// Drops the old set before asking for the new one, so a light whose name is empty or unknown ends
// without a set instead of keeping a stale one.
void Light::bindLightSet(const KvLight& data)
{
    std::string setName;
    // A light with a parent ignores the names in its own data and asks the environment instead; if
    // that fails, whatever the call left in the name is discarded.
    if (parentLink.parent.index() != 0) {
        if (!environment_ || !environment_->parentModelLightSet(*this, setName))
            setName.clear();
    } else {
        // Without an environment the time is 1. A time outside the table leaves the name empty
        // rather than indexing past lightSetNames.
        const int32_t time = environment_ ? environment_->lightTimeOfDay() : 1;
        if (time >= 0 && time < KvLight::TIMES_OF_DAY)
            setName = data.lightSetNames[static_cast<size_t>(time)];
    }
    lightSet = nullptr;
    // Having no name is a valid state and stays silent; only a name that yields no set is logged.
    if (setName.empty())
        return;
    lightSet = environment_ ? environment_->requestLightSet(setName) : nullptr;
    if (!lightSet)
        logger().error("Invalid lightset [%s] in light [%s]", setName.c_str(), lightName_.c_str());
}

// The order matters: fillElement() copies flags_ and inverts inverseRange_, so the bits and the
// range must be settled before it runs.
void Light::rebuild(const KvLight& constData)
{
    // The texture queries of the data are not const; nothing here changes it.
    KvLight& data = const_cast<KvLight&>(constData);
    flags_ &= ~FLAG_DIRTY;
    bindLightSet(data);
    // The bits are taken from the data once and then kept by later rebuilds, until something
    // clears FLAG_DATA_COPIED.
    if ((flags_ & FLAG_DATA_COPIED) == 0) {
        flags_ = (flags_ & ~DATA_FLAGS) | FLAG_DATA_COPIED | dataDerivedFlags(data);
    }
    if (data.type() == KvLight::KIND_POINT) {
        // The cast gives null both for no volume and for one of the other kind, so a new sphere is
        // made only in those cases and otherwise reused.
        if (!dynamic_cast<IntersectionSphere*>(volume.get()))
            volume = std::make_unique<IntersectionSphere>();
        // A sphere has one radius, so the largest scale axis decides: radius 10 with scale (1, 2,
        // 0.5) reaches 20, and inverseRange_ becomes 0.05.
        const float reach = data.radius() * std::max({scale.x, scale.y, scale.z});
        volume->setPoseUniform(pose_, reach);
        inverseRange_ = reciprocalOrZero(reach);
        textureSpace_ = pose_.inverse();
    } else if (data.type() == KvLight::KIND_DIRECT) {
        if (!dynamic_cast<IntersectionOBBox*>(volume.get()))
            volume = std::make_unique<IntersectionOBBox>();
        const float r = data.radius();
        const float d = data.distance();
        // Half the scaled length. The box is centred on its pose, so its origin moves forward by h
        // to start at the light: distance 10 with scale.z 2 gives h = 10 and a box from 0 to 20
        // along row 2.
        const float h = scale.z * d * 0.5f;
        PoseMatrix box = pose_;
        box.origin += pose_.rotation.row[2] * h;
        volume->setPoseScaled(box, {scale.x * r, scale.y * r, h});
        inverseRange_ = reciprocalOrZero(d);
        // Maps -r..r across the beam onto 0..1 together with the 0.5 origin: with r = 4 the factor
        // is 0.125, so x = -4 gives 0 and x = 4 gives 1.
        const float across = reciprocalOrZero(2.0f * r);
        textureSpace_ = PoseMatrix::identity();
        textureSpace_.rotation.row[0] = {across, 0.0f, 0.0f};
        textureSpace_.rotation.row[1] = {0.0f, across, 0.0f};
        textureSpace_.rotation.row[2] = {0.0f, 0.0f, inverseRange_};
        textureSpace_.origin = {0.5f, 0.5f, 0.0f};
    } else {
        // Any other kind keeps its former volume, range, texture space and record, though its
        // dirty bit is already cleared.
        return;
    }
    fillElement(data);
}

void Light::fillElement(const KvLight& data)
{
    // These bits are copied without translation, so each must have the same value in both flag
    // sets; the assertion above checks the exterior, interior, three-pass and point bits.
    constexpr uint32_t shared = ELEMENT_LIGHT_ATTENUATION | ELEMENT_LIGHT_ATTENUATION_MAP | ELEMENT_LIGHT_MASK |
        ELEMENT_LIGHT_THREE_PASSES | ELEMENT_LIGHT_POINT | ELEMENT_LIGHT_EXTERIOR | ELEMENT_LIGHT_INTERIOR;
    element_.flags = flags_ & shared;
    element_.position = pose_.origin;
    element_.direction = pose_.rotation.row[2];
    for (size_t c = 0; c < 3; ++c) {
        element_.diffuse[c] = data.diffuse[c] * diffuseScale;
        element_.specular[c] = data.diffuse[c] * specularScale;
    }
    // Turns the stored reciprocal back into a length, 0.05 into 20, and keeps 0 for a light
    // without range instead of dividing by it.
    element_.radius = inverseRange_ != 0.0f ? 1.0f / inverseRange_ : 0.0f;
}

} // namespace kv
