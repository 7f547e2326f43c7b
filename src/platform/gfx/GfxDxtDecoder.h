// Decodes block-compressed (DXT1-5) images to 32-bit 0xAARRGGBB pixels, for
// drivers that cannot take the blocks themselves and for readback checks.
#pragma once

#include "platform/gfx/GfxFormat.h"

#include <cstddef>
#include <vector>

namespace kv::platform {

// Decodes one 4x4 block into 16 pixels, row by row.
void gfxDecodeDxtBlock(GfxFormat format, const uint8_t* block, uint32_t out[16]);

// Decodes a whole surface of `width` x `height` pixels whose blocks are laid
// out row after row with the format's pitch. Empty on a format it does not know.
std::vector<uint32_t> gfxDecodeDxt(GfxFormat format, const uint8_t* blocks, int32_t width, int32_t height);

} // namespace kv::platform
