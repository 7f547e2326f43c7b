/*
 * Writes solid colours and scaled copies straight into surface memory. A fill packs the colour
 * once into the bytes of a single pixel and repeats them over the clipped rectangle. A scaled copy
 * picks one source pixel per destination pixel and moves its bytes unconverted. Both return
 * silently, without writing, when the format or rectangle does not suit them.
 */
#include "platform/gfx/null/NullPixelOps.h"

#include <cstring>

namespace kv::platform {

namespace {

// The bytes of one pixel of `format` holding `color`; returns how many.
int32_t packPixel(GfxFormat format, GfxColor color, uint8_t* out)
{
    const uint32_t a = color >> 24;
    const uint32_t r = (color >> 16) & 0xFF;
    const uint32_t g = (color >> 8) & 0xFF;
    const uint32_t b = color & 0xFF;
    uint32_t value = 0;
    int32_t size = 0;
    switch (format) {
    case GFX_FORMAT_A8R8G8B8: value = color; size = 4; break;
    case GFX_FORMAT_X8R8G8B8: value = color | 0xFF000000u; size = 4; break;
    case GFX_FORMAT_R8G8B8: value = color & 0xFFFFFFu; size = 3; break;
    // Low bits are dropped, not rounded: 0xFF8040 gives 31, 32 and 8, which pack to 0xFC08.
    case GFX_FORMAT_R5G6B5: value = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3); size = 2; break;
    case GFX_FORMAT_X1R5G5B5: value = 0x8000u | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3); size = 2; break;
    case GFX_FORMAT_A1R5G5B5:
        // One bit of alpha remains, so 0x80 and above become opaque and 0x7F and below
        // transparent.
        value = ((a >> 7) << 15) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
        size = 2;
        break;
    case GFX_FORMAT_A4R4G4B4: value = ((a >> 4) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4); size = 2; break;
    case GFX_FORMAT_A8: value = a; size = 1; break;
    case GFX_FORMAT_L8: value = r; size = 1; break;
    // A size of zero tells nullFillRect to stop before it reads the pixel bytes, which are unset
    // in this case.
    default: return 0;
    }
    for (int32_t i = 0; i < size; ++i) {
        // Lowest byte first, so 0xFC08 is stored as 08 FC.
        out[i] = static_cast<uint8_t>(value >> (8 * i));
    }
    return size;
}

} // namespace

void nullFillRect(GfxSurfaceMemory& surface, const GfxRect& rect, GfxColor color)
{
    uint8_t pixel[4];
    const int32_t size = packPixel(surface.format(), color, pixel);
    // Clipping keeps every write below inside the surface, so callers may pass rectangles that
    // overhang it.
    const GfxRect area = gfxIntersect(rect, {0, 0, surface.width(), surface.height()});
    if (size == 0 || area.empty()) {
        return;
    }
    for (int32_t y = area.top; y < area.bottom; ++y) {
        uint8_t* row = surface.data() + static_cast<size_t>(y) * static_cast<size_t>(surface.pitch());
        for (int32_t x = area.left; x < area.right; ++x) {
            std::memcpy(row + static_cast<size_t>(x) * static_cast<size_t>(size), pixel, static_cast<size_t>(size));
        }
    }
}

void nullCopyScaled(const GfxSurfaceMemory& source, const GfxRect& sourceRect, GfxSurfaceMemory& destination,
    const GfxRect& destinationRect)
{
    const int32_t size = gfxFormatInfo(source.format()).blockBytes;
    // Raw bytes only make sense between equal formats, and compressed blocks have no address per
    // pixel. Refusing empty rectangles also keeps the divisions below from dividing by zero.
    if (source.format() != destination.format() || gfxIsCompressed(source.format()) || size <= 0
        || sourceRect.empty() || destinationRect.empty()) {
        return;
    }
    for (int32_t y = destinationRect.top; y < destinationRect.bottom; ++y) {
        // Scales the offset and rounds down: four rows into two read rows 0 and 2, two rows into
        // four read 0, 0, 1, 1. The product is 64-bit so that large sizes cannot overflow it.
        const int64_t sy = sourceRect.top
            + (static_cast<int64_t>(y - destinationRect.top) * sourceRect.height()) / destinationRect.height();
        for (int32_t x = destinationRect.left; x < destinationRect.right; ++x) {
            const int64_t sx = sourceRect.left
                + (static_cast<int64_t>(x - destinationRect.left) * sourceRect.width()) / destinationRect.width();
            // Nothing is clipped here, unlike in a fill, so both rectangles must lie within their
            // surfaces.
            std::memcpy(destination.data() + static_cast<size_t>(y) * static_cast<size_t>(destination.pitch())
                    + static_cast<size_t>(x) * static_cast<size_t>(size),
                source.data() + static_cast<size_t>(sy) * static_cast<size_t>(source.pitch())
                    + static_cast<size_t>(sx) * static_cast<size_t>(size),
                static_cast<size_t>(size));
        }
    }
}

} // namespace kv::platform
