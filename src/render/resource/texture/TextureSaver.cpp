/*
 * Turns a surface into a PNG in three steps: get readable pixels, repack them into an image row by
 * row, encode that image. A render target is first copied to a system-memory surface; any other
 * surface is locked directly. Saving a texture is saving its level 0. Each step that fails ends
 * the save with false.
 */
#include "render/resource/texture/TextureSaver.h"

#include "core/image/ImageBuffer.h"
#include "core/image/PngImage.h"
#include "render/device/image/TexturePixels.h"

namespace kv {

using namespace platform;

namespace {

TexturePixels readSurface(GfxSurface& surface)
{
    const GfxSurfaceDesc desc = surface.desc();
    GfxLockedRect locked;
    if (gfxFailed(surface.lockRect(&locked, nullptr, GFX_LOCK_READONLY))) {
        return {};
    }
    // Multiplied in 64 bits so that a large pitch cannot overflow; a size of 0 or less gives empty
    // pixels, which the caller takes as failure.
    const int64_t bytes = static_cast<int64_t>(locked.pitch) * gfxRowCount(desc.format, desc.height);
    TexturePixels pixels = bytes > 0
        ? TexturePixels::fromSurface(desc.format, locked.bits, static_cast<size_t>(bytes), locked.pitch, desc.width,
              desc.height)
        : TexturePixels();
    // Locked above; an unlock only fails on a surface that is not locked.
    (void)surface.unlockRect();
    return pixels;
}

} // namespace

bool TextureSaver::saveToPng(GfxDevice& device, GfxTexture& texture, MemoryStream& png)
{
    GfxSurface* level = texture.surfaceLevel(0);
    return level != nullptr && saveSurfaceToPng(device, *level, png);
}

bool TextureSaver::saveSurfaceToPng(GfxDevice& device, GfxSurface& surface, MemoryStream& png)
{
    const GfxSurfaceDesc desc = surface.desc();
    TexturePixels pixels;
    // The copy has the target's own size and format because getRenderTargetData converts and
    // scales nothing.
    if ((desc.usage & GFX_USAGE_RENDERTARGET) != 0) {
        std::unique_ptr<GfxSurface> copy;
        if (gfxFailed(device.createOffscreenPlainSurface(desc.width, desc.height, desc.format, GFX_POOL_SYSTEMMEM,
                &copy))
            || gfxFailed(device.getRenderTargetData(&surface, copy.get()))) {
            return false;
        }
        pixels = readSurface(*copy);
    } else {
        pixels = readSurface(surface);
    }
    if (pixels.empty()) {
        return false;
    }
    // Decides both the image's layout and the step per pixel below: 4 bytes with alpha, 3 without.
    const bool alpha = gfxFormatInfo(desc.format).alphaBits > 0;
    ImageBuffer image;
    if (!image.allocate(pixels.width(), pixels.height(), alpha)) {
        return false;
    }
    for (int32_t y = 0; y < pixels.height(); ++y) {
        uint8_t* row = image.row(y);
        for (int32_t x = 0; x < pixels.width(); ++x) {
            const uint32_t value = pixels.at(x, y);
            uint8_t* at = row + static_cast<size_t>(x) * (alpha ? 4 : 3);
            // Lowest byte first: a value of 0x80112233 is stored as 33, 22, 11 and, with alpha,
            // 80.
            at[0] = static_cast<uint8_t>(value);
            at[1] = static_cast<uint8_t>(value >> 8);
            at[2] = static_cast<uint8_t>(value >> 16);
            if (alpha) {
                at[3] = static_cast<uint8_t>(value >> 24);
            }
        }
    }
    // Left until the image is complete, so every earlier failure returns with the caller's stream
    // untouched.
    png.release();
    return encodePng(image, png);
}

} // namespace kv
