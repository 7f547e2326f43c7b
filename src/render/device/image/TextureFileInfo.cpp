/*
 * Tests for DDS first, because its parsed header gives size, levels, format and faces directly;
 * other files are decoded whole and the pixels dropped once size and alpha are known. The record
 * is reset on entry, so a failed read leaves the defaults in it, and the reason is written only on
 * failure.
 */
#include "render/device/image/TextureFileInfo.h"

#include "core/image/ImageBuffer.h"
#include "core/image/ImageFile.h"
#include "core/image/JpegCodec.h"
#include "core/image/PngImage.h"
#include "platform/gfx/GfxDdsImage.h"

#include <cstring>

namespace kv {

bool TextureFileInfo::read(const uint8_t* bytes, size_t size, TextureFileInfo* info, std::string* why)
{
    *info = {};
    if (bytes == nullptr || size == 0) {
        *why = "no data";
        return false;
    }
    if (platform::GfxDdsImage::isDds(bytes, size)) {
        platform::GfxDdsImage dds;
        const char* reason = nullptr;
        if (!dds.parse(bytes, size, &reason)) {
            *why = reason != nullptr ? reason : "not a DDS file";
            return false;
        }
        info->width = dds.width;
        info->height = dds.height;
        info->mipLevels = dds.levels;
        info->format = dds.format;
        // Six faces make a cube map; any other count is reported as a plain texture.
        info->resourceType = dds.faces == 6 ? platform::GFX_RESOURCE_CUBETEXTURE : platform::GFX_RESOURCE_TEXTURE;
        info->kind = TEXTURE_FILE_DDS;
        return true;
    }
    ImageBuffer image;
    if (!decodeImage(bytes, size, image, false) || image.empty()) {
        *why = "not a DDS, TGA, PNG or JPEG file";
        return false;
    }
    info->width = image.width();
    info->height = image.height();
    // Chosen from alpha alone, so a grey image without alpha also reports R8G8B8. The mip level
    // count stays at the 1 set by the reset.
    info->format = image.hasAlpha() ? platform::GFX_FORMAT_A8R8G8B8 : platform::GFX_FORMAT_R8G8B8;
    // TGA is what remains once the image has decoded and neither signature matches.
    info->kind = hasPngSignature(bytes, size) ? TEXTURE_FILE_PNG
        : hasJpegSignature(bytes, size)      ? TEXTURE_FILE_JPG
                                              : TEXTURE_FILE_TGA;
    return true;
}

} // namespace kv
