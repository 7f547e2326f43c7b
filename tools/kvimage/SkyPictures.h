// Pictures for a sky's layers: a vertical gradient of colour and a field of
// stars in the alpha channel, where the sky's programs read the stars. The
// star field is drawn from a seed by a generator of its own, so a seed
// gives the same picture on every machine and build.
#pragma once

#include "core/image/ImageBuffer.h"

#include <cstdint>

namespace kv {

// width x height pixels (0xAARRGGBB, with alpha), the top row `top` and the
// bottom row `bottom`, every channel (alpha too) linear between them. With
// `tiling` the picture runs from `top` at its top to `bottom` at its middle
// row and back, so copies placed above one another meet without a seam (a
// sky's coordinates wrap). Empty (logged) for a size the engine's pictures
// cannot have.
ImageBuffer gradientPicture(int32_t width, int32_t height, uint32_t top, uint32_t bottom, bool tiling);

// Adds up to `count` stars to the picture's alpha channel: single pixels at
// places and of brightnesses (128 to 255) drawn from `seed`. A star never
// dims what the alpha holds; a later star on the same pixel keeps the
// brighter. Nothing for an empty picture or a count below 1.
void addStarField(ImageBuffer& image, int32_t count, uint32_t seed);

} // namespace kv
