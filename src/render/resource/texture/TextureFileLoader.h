// Creates textures from texture files held in memory, so a game's pictures
// come out the same whatever format they were stored in: DDS files (DXT1-5
// and the plain formats, with their mip levels and cube faces) are copied
// level by level
// when the texture keeps their size and format; TGA, PNG and JPEG files, and
// DDS files that change size or format, are decoded, scaled with the image
// filter, written level by level and their smaller levels built by halving.
//
// JPEG, PNG and TGA sources asked for as DXT textures are kept uncompressed
// (A8R8G8B8, or X8R8G8B8 without alpha): this layer has no block
// compressor, and GL takes either.
#pragma once

#include "platform/gfx/GfxDevice.h"
#include "render/device/image/TextureFileInfo.h"
#include "render/device/image/TexturePixels.h"

#include <memory>

namespace kv {

struct TextureLoadRequest {
    static constexpr int32_t LEVELS_FROM_FILE = -1;

    int32_t width = 0;     // 0: the file's
    int32_t height = 0;    // 0: the file's
    int32_t mipLevels = 0; // 0: the whole chain; LEVELS_FROM_FILE: as many as the file holds
    uint32_t usage = 0;
    platform::GfxFormat format = platform::GFX_FORMAT_UNKNOWN; // UNKNOWN: the file's
    platform::GfxPool pool = platform::GFX_POOL_MANAGED;
    TextureFilter filter = TEXTURE_FILTER_LINEAR;    // when the size changes
    TextureFilter mipFilter = TEXTURE_FILTER_LINEAR; // for levels built by halving
};

class TextureFileLoader {
public:
    // GFX_ERR_INVALID_CALL for bytes that are no texture file; the device's
    // result when it cannot create the texture. `info` (may be null) receives
    // what the file holds.
    static platform::GfxResult createTexture(platform::GfxDevice& device, const uint8_t* bytes, size_t size,
        const TextureLoadRequest& request, TextureFileInfo* info, std::unique_ptr<platform::GfxTexture>* texture);
    // A cube map DDS file with the library's defaults: the file's size,
    // format and levels, MANAGED pool.
    static platform::GfxResult createCubeTexture(platform::GfxDevice& device, const uint8_t* bytes, size_t size,
        std::unique_ptr<platform::GfxCubeTexture>* texture);
};

} // namespace kv
