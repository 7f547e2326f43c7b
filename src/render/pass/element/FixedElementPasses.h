// Model elements without shaders (details 0): the fixed-function texture
// stages, texture factor and render states of each pass, written into the
// state cache's pending values, the material's textures bound, and the
// element's transforms, lights and draw left to the model code. Model
// drawing picks the pass by material type and calls it once per mesh with
// ordinal 0 when lights reach the element, -1 otherwise.
#pragma once

#include <cstdint>

namespace kv {

class ElementDrawer;
class ElementPassTarget;
class Material;

// The renderer's animated water reference the water pass scrolls.
inline constexpr int32_t RENDER_TEXTURE_WATER_FRAMES = 25;

// A colour packed for the texture factor: 0x00RRGGBB and an alpha byte,
// each limited to 0..1 before it is scaled.
uint32_t fixedAlphaByte(float alpha);

// Types 3, 4, 5, 18, 20.
bool renderElementFixedDiffuse(ElementPassTarget& target, const Material& material, ElementDrawer& element);
// Types 0, 1, 2, 19, 21.
bool renderElementFixedLightmapped(ElementPassTarget& target, const Material& material, ElementDrawer& element);
// Types 6, 7, 8, 12, 13, 22, 24, 29, 30; a negative ordinal draws unlit.
bool renderElementFixedDiffuseLit(ElementPassTarget& target, const Material& material, ElementDrawer& element,
    int32_t ordinal);
// Types 9, 10, 11, 14, 15, 23, 25, 31, 32; a negative ordinal draws unlit.
bool renderElementFixedLightmappedLit(ElementPassTarget& target, const Material& material, ElementDrawer& element,
    int32_t ordinal);
// Water (types 26-28): three scrolling layers of one animated texture.
// Always false.
bool renderElementFixedDiffuseMulti(ElementPassTarget& target, const Material& material, ElementDrawer& element,
    int32_t ordinal);
// The stages of the element's light-mask draw, which the model code then
// draws itself. Always false.
bool renderElementFixedLightMask(ElementPassTarget& target, const Material& material, ElementDrawer& element);
// The water animation's frame for `stage` at the real clock's time, bound
// to that stage; false when the renderer has no water animation.
bool bindAnimatedWaterFrame(ElementPassTarget& target, int32_t stage);

// The fixed-function pass of a material type; none for 16, 17 and above 32.
using FixedElementPass = bool (*)(ElementPassTarget&, const Material&, ElementDrawer&, int32_t ordinal);
FixedElementPass fixedElementPassFor(int32_t type);

} // namespace kv
