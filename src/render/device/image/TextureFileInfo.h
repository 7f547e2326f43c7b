// What a texture file held in memory contains, read the way the texture
// loader asks for it before creating a texture: size, mip levels, stored
// format, whether it is a cube map, and the file kind. DDS files are read
// from their header; TGA, PNG and JPEG files are decoded.
#pragma once

#include "platform/gfx/GfxTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace kv {

enum TextureFileKind : int32_t {
    TEXTURE_FILE_DDS = 0,
    TEXTURE_FILE_TGA = 1,
    TEXTURE_FILE_PNG = 2,
    TEXTURE_FILE_JPG = 3,
};

struct TextureFileInfo {
    int32_t width = 0;
    int32_t height = 0;
    int32_t mipLevels = 1;
    platform::GfxFormat format = platform::GFX_FORMAT_UNKNOWN;
    platform::GfxResourceType resourceType = platform::GFX_RESOURCE_TEXTURE; // or CUBETEXTURE
    TextureFileKind kind = TEXTURE_FILE_DDS;

    // False, with the reason in `why`, when the bytes are no texture file
    // this loader reads.
    [[nodiscard]] static bool read(const uint8_t* bytes, size_t size, TextureFileInfo* info, std::string* why);
};

} // namespace kv
