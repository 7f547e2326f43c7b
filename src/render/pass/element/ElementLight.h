// A light as model drawing and the element passes read it: its flag word
// (attenuation, attenuation map, light mask, three sub-passes, point or
// directional), its place or direction, colour and reach, and the optional
// shadow parameters a caster's shadow is drawn with. The scene code owns
// its lights; a model's light list points at them.
#pragma once

#include "core/math/Vector3.h"
#include "render/pass/element/ElementDrawer.h"

#include <array>
#include <cstdint>
#include <optional>

namespace kv {

struct ElementLightShadow {
    float scale = 1.0f;
    float power = 16.0f;
    float offset = 2.0f;
    std::array<float, 3> colour {};
};

struct ElementLight {
    uint32_t flags = ELEMENT_LIGHT_POINT | ELEMENT_LIGHT_ATTENUATION;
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
};

} // namespace kv
