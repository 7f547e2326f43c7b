// A light as model drawing and the element passes read it: its flag word
// (attenuation, attenuation map, light mask, three sub-passes, point or
// directional, the material classes it lights), its place or direction,
// colour and reach, and the optional shadow parameters a caster's shadow is
// drawn with; and the three things model drawing asks of it while it draws a
// material: its shader constants, its fixed-function light and its share of
// the material's fill colour. The scene code owns its lights (and answers
// those from its own data); a model's light list points at them. A plain
// record answers from its fields.
#pragma once

#include "core/math/Vector3.h"
#include "platform/gfx/GfxTypes.h"
#include "render/pass/element/ElementDrawer.h"

#include <array>
#include <cstdint>
#include <optional>

namespace kv {

class DeviceStateCache;
class MaterialPassTarget;

// The material classes (light groups) a light lights: exterior (0) and
// interior (1); a material of another class takes every light.
inline constexpr uint32_t ELEMENT_LIGHT_EXTERIOR = 0x10000000;
inline constexpr uint32_t ELEMENT_LIGHT_INTERIOR = 0x20000000;

struct ElementLightShadow {
    float scale = 1.0f;
    float power = 16.0f;
    float offset = 2.0f;
    std::array<float, 3> colour {};
};

struct ElementLight {
    // The fixed pipeline's fall-off of a plain record: linear to its reach.
    static constexpr float PLAIN_ATTENUATION0 = 1.0f;

    ElementLight() = default;
    ElementLight(const ElementLight&) = default;
    ElementLight& operator=(const ElementLight&) = default;
    virtual ~ElementLight() = default;

    uint32_t flags = ELEMENT_LIGHT_POINT | ELEMENT_LIGHT_ATTENUATION | ELEMENT_LIGHT_EXTERIOR | ELEMENT_LIGHT_INTERIOR;
    // World position of a point light; the direction it shines along for a
    // directional one.
    Vector3 position {};
    Vector3 direction {0.0f, -1.0f, 0.0f};
    std::array<float, 3> diffuse {1.0f, 1.0f, 1.0f};
    std::array<float, 3> specular {1.0f, 1.0f, 1.0f};
    // A point light's reach: it attenuates to nothing at this distance.
    float radius = 10.0f;
    std::optional<ElementLightShadow> shadow;

    bool isPointLight() const { return (flags & ELEMENT_LIGHT_POINT) != 0; }
    // Whether the light has an attenuation map for an element: the scene
    // keeps no maps per element, so the flag says it for all.
    bool hasAttenuationMap() const { return (flags & ELEMENT_LIGHT_ATTENUATION_MAP) != 0; }
    // Whether it lights a material of that light group.
    bool lightsGroup(int32_t lightGroup) const
    {
        if (lightGroup == 0)
            return (flags & ELEMENT_LIGHT_EXTERIOR) != 0;
        if (lightGroup == 1)
            return (flags & ELEMENT_LIGHT_INTERIOR) != 0;
        return true;
    }

    // The light's constants for one element of `material` whose inverse
    // world matrix is `worldInverse` ("vColorDiffuse", "vColorSpecular",
    // "vObjectSpaceLightPos", "vInvLightRadius", "vLightDirection",
    // "mLightTransform" and the light's samplers), each where the program
    // has it; `instance` is the sub-pass of a light drawn three times.
    // False when the light may not light the material.
    virtual bool setupShaderLight(MaterialPassTarget& target, const Material& material,
        const platform::GfxMatrix& worldInverse, ShaderProgram* vertex, ShaderProgram* pixel,
        int32_t instance) const;
    // Light `index` of the fixed pipeline, stored and enabled in the state
    // cache; false (nothing stored) when it may not light the material.
    virtual bool setFixedFunctionLight(DeviceStateCache& cache, const Material& material, int32_t index) const;
    // The light's share of the material's fill colour, added to `fill`; a
    // plain record has none.
    virtual void addFillColor(const Material& material, std::array<float, 3>& fill) const
    {
        (void)material;
        (void)fill;
    }
};

} // namespace kv
