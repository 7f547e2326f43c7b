// Reads the layout of a DDS texture file held in memory: its format, size,
// mip levels and cube faces, and where each level's bytes are. The bytes come
// from outside, so every size and count is checked before anything points
// into them.
#pragma once

#include "platform/gfx/GfxFormat.h"

#include <cstddef>
#include <vector>

namespace kv::platform {

struct GfxDdsLevel {
    int32_t face = 0;
    int32_t level = 0;
    int32_t width = 0;
    int32_t height = 0;
    size_t offset = 0; // from the start of the file
    size_t size = 0;
};

struct GfxDdsImage {
    static constexpr int32_t MAX_SIDE = 16384;
    static constexpr size_t HEADER_SIZE = 128; // magic and header

    GfxFormat format = GFX_FORMAT_UNKNOWN;
    int32_t width = 0;
    int32_t height = 0;
    int32_t levels = 0;
    int32_t faces = 0; // 1, or 6 for a cube map
    std::vector<GfxDdsLevel> images; // face by face, each level by level

    // Fills the image from a file's bytes; false with the reason in `why`
    // (a constant text) when they are not a DDS file this layer can load.
    // Whether the bytes begin with the DDS magic, before any parsing.
    static bool isDds(const uint8_t* bytes, size_t size);
    [[nodiscard]] bool parse(const uint8_t* bytes, size_t size, const char** why);
    const GfxDdsLevel* find(int32_t face, int32_t level) const;
};

} // namespace kv::platform
