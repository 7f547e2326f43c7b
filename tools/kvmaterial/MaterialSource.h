// The text form of a stored material, for tools and tests: one line per
// field of the block that is not left at its default, and one per texture
// source.
//
//   # a comment
//   type 34
//   specularColour 0.5 0.5 0.5
//   diffuse rock#h8x15
//   lightmap rock_light 0
//
// Block fields: type, lightGroup, flags, environmentColour and
// specularColour (three numbers), gloss, renderLayer, alphaTest, opacity,
// alphaBlend, drawKind, alphaTestKind, blendKind, scaleA, scaleB, angle1,
// angle2, strength1, strength2, tt3Scalar. Sources: diffuse, lightmap, environment and
// terrain, each a texture name and optionally its kind (0 2D, 1 cube);
// sources wrap in both directions. Numbers are read in the C locale.
#pragma once

#include "render/resource/material/MaterialInfo.h"

#include <memory>
#include <string>

namespace kv {

struct MaterialSourceResult {
    std::unique_ptr<MaterialInfo> info;
    // "line N: what is wrong" when there is no material.
    std::string error;
};

MaterialSourceResult parseMaterialSource(const std::string& text);

// The stored form of a material written to a file; false (with the reason
// in `error`) when it cannot be written.
bool writeMaterialFile(const MaterialInfo& info, const std::string& path, std::string& error);

} // namespace kv
