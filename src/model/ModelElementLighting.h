// The decisions of element drawing that need no device: which of an
// element's lights light a part and how many passes they make, which light
// passes the scene's limit lets through, and the cull mode of each
// geometry pass.
#pragma once

#include "model/ModelSceneHost.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kv {

class Material;

// One light link of the element as the count sees it; `used` is the
// count's answer.
struct CountedLight {
    ModelDrawLight light;
    bool resolved = false;
    bool used = false;
};

// Counts the lights of a material part: each resolved light that is on and
// lights the material's class either adds its colour to `fill` (every light
// with `noLight`, a fill light with `fill`) or is used, adding one light
// pass, or three for a light drawn in three passes. Returns the passes.
int32_t countElementLights(std::vector<CountedLight>& lights, const Material& material, bool fill, bool noLight,
    std::array<float, 3>& fillColour);

// One light pass: the light (its index among the used lights), the pass of
// that light (0 to 2) and the number of the lit draw.
struct LightPass {
    int32_t light = 0;
    int32_t subPass = 0;
    int32_t ordinal = 0;
};
// The passes of the used lights (1 or 3 each), light by light, stopping
// after the light whose passes take the count beyond `limit`.
std::vector<LightPass> planLightPasses(const std::vector<int32_t>& passesPerLight, int32_t limit);
// The same into `plan`, which is cleared first (its storage is kept).
void planLightPasses(const std::vector<int32_t>& passesPerLight, int32_t limit, std::vector<LightPass>& plan);

// The cull mode of geometry pass `pass` (0 or 1) for a material of cull
// mode `cullMode` (0, 1 or 2) on an element drawn right-handed or not; a
// mode outside 0..2 culls nothing.
int32_t elementCullMode(int32_t cullMode, bool rightHanded, int32_t pass);
// Geometry passes: a material of cull mode 2 draws twice unless the caller
// asks for one.
int32_t geometryPassCount(int32_t cullMode, bool singlePass);

} // namespace kv
