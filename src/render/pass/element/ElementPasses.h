// Model elements with shaders (details 1 and 2): each pass derives the flag
// combination of a shader set from the element's material, its mesh and the
// light, makes that permutation current, writes its own constants and
// modes, lets the model code upload the element's constants and draw. A
// pass whose programs are missing turns the material into the failed
// material. Model drawing chooses the pass by material type.
#pragma once

#include "platform/gfx/GfxTypes.h"

#include <array>
#include <cstdint>

namespace kv {

class ElementDrawer;
class ElementPassTarget;
class Material;
class ShaderProgram;
struct ElementLightShadow;

// The failed material (type 62); nothing at details 0.
bool renderElementAmbient(ElementPassTarget& target, Material& material, ElementDrawer& element);
// Types 16 and 17.
bool renderElementMaterialAmbient(ElementPassTarget& target, Material& material, ElementDrawer& element);
// Every other type of 0-61 but water; `light` negative for an unlit draw,
// `ordinal` counting the element's lit draws from 0, `subPass` 0..2.
bool renderElementLit(ElementPassTarget& target, Material& material, ElementDrawer& element, int32_t light,
    int32_t ordinal, int32_t subPass);
// Water (types 26-28) with the water setting 2, and with 0 or 1 (normal).
bool renderElementWater(ElementPassTarget& target, Material& material, ElementDrawer& element, int32_t light,
    int32_t ordinal);
bool renderElementWaterNormal(ElementPassTarget& target, Material& material, ElementDrawer& element, int32_t light,
    int32_t ordinal);
// The camera's depth-of-field record: near, focus and far distances and a
// fourth value the depth output carries.
struct DepthOfField {
    float nearPlane = 1.0f;
    float focus = 10.0f;
    float farPlane = 100.0f;
    float fourth = 0.0f;
};
// The depth-of-field depth of the element into the depth pass's target.
// Always false.
bool renderElementDepth(ElementPassTarget& target, Material& material, ElementDrawer& element,
    const DepthOfField& depth);
// One caster of the scene's soft shadows: its light, the light's
// view-projection L, the distance d, its rectangle in the shadow texture,
// its strength, and the casting light's shadow parameters (none: scale 1,
// power 16, offset 2, black).
struct ShadowCaster {
    std::array<float, 3> lightDirection {};
    std::array<float, 3> lightPosition {};
    platform::GfxMatrix lightViewProjection;
    float distance = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float w = 1.0f;
    float h = 1.0f;
    float strength = 1.0f;
    const ElementLightShadow* shadow = nullptr;
};
// From the caster's light space into its rectangle of the shadow texture:
// L, then the texture-space bias, the move to the rectangle and its scale.
platform::GfxMatrix shadowProjection(const ShadowCaster& caster);
// The constants of the shadow programs for one caster: the projection into
// the caster's rectangle (coordinates local to it), the rectangle that maps
// them back into the shadow texture, the strength, the falloff with the
// distance from the light and the shadow's colour.
void setShadowConstants(ShaderProgram& vertex, ShaderProgram& pixel, const ShadowCaster& caster, float shadowOffset);
// The caster's shadow on the element (fixed programs vertex 17, pixel 16);
// nothing at details 0, on the fixed pipeline, without a scene, without the
// shadow texture's handler or for a hidden material. Always false.
bool renderElementShadowed(ElementPassTarget& target, Material& material, ElementDrawer& element,
    const ShadowCaster& caster);
// The element as a caster into the shadow texture, white; nothing at
// details 0, on the fixed pipeline or for a hidden material. Always false.
bool renderElementAmbientTextured(ElementPassTarget& target, Material& material, ElementDrawer& element,
    const ShadowCaster& caster);
// The element drawn into a special target (the rain map's heights) with
// the programs models draw themselves there with.
void renderElementToTarget(ElementPassTarget& target, const Material& material, ElementDrawer& element);

// The shader pass of a material type at the video settings in force: the
// failed material's, the material ambient, water by the water setting (none
// while the mirror pass draws or outside 0..2), the lit one for the rest.
using ElementPass = bool (*)(ElementPassTarget&, Material&, ElementDrawer&, int32_t light, int32_t ordinal,
    int32_t subPass);
ElementPass elementPassFor(int32_t type, int32_t waterSetting, bool mirrorPass);

} // namespace kv
