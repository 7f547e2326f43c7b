// The part of a saved game in front of its game state: the screenshot, a
// magic and the game time at saving. In the file the screenshot is a complete
// JPEG of imageSize bytes, followed by the magic (u32) and the game time (f64).
#pragma once

#include "core/image/ImageBuffer.h"

#include <cstdint>

namespace kv {

inline constexpr uint32_t SAVE_HEADER_MAGIC = 0x9A70DE31;

struct SaveHeader {
    // Bytes of the magic and the game time behind the image.
    static constexpr int32_t FIELDS_SIZE = 12;

    int32_t imageSize = 0;
    ImageBuffer image;
    uint32_t magic = SAVE_HEADER_MAGIC;
    double gameTime = 0.0;
};

static_assert(sizeof(uint32_t) + sizeof(double) == SaveHeader::FIELDS_SIZE);

} // namespace kv
