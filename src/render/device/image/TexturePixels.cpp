/*
 * Converts textures through one common form, 32-bit pixels with alpha in the top byte, then red,
 * green and blue. Pixels enter from a decoded image or from the raw bytes of a surface, may be
 * resized or halved, and leave through write into a locked surface. Input that cannot be converted
 * gives an empty object rather than an error. The formats accepted by writable have to match the
 * cases of decodePixel and encodePixel, because both directions rely on it as their check.
 */
#include "render/device/image/TexturePixels.h"

#include "core/image/ImageBuffer.h"
#include "platform/gfx/GfxDxtDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kv {

using namespace platform;

namespace {

// Nothing is masked, so each argument must be at most 255 or it spills into the channel above.
uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

uint32_t channel(uint32_t pixel, int shift)
{
    return (pixel >> shift) & 0xFF;
}

// An n-bit field scaled to 8 bits.
uint32_t expand(uint32_t value, int bits)
{
    // Half the maximum is added so the division rounds to nearest, and the full field reaches
    // exactly 255. The 5-bit value 16 gives (4080 + 15) / 31 = 132.
    const uint32_t maximum = (1u << bits) - 1;
    return (value * 255 + maximum / 2) / maximum;
}

// The reverse of expand, also rounded: 132 to 5 bits is (4092 + 127) / 255 = 16, the value it came
// from.
uint32_t shrink(uint32_t value, int bits)
{
    const uint32_t maximum = (1u << bits) - 1;
    return (value * maximum + 127) / 255;
}

// Copied with memcpy because a pixel's address need not be aligned for a 16-bit read; the bytes
// are taken in the host's order.
uint16_t read16(const uint8_t* at)
{
    uint16_t value = 0;
    std::memcpy(&value, at, 2);
    return value;
}

void write16(uint8_t* at, uint32_t value)
{
    const auto half = static_cast<uint16_t>(value);
    std::memcpy(at, &half, 2);
}

uint32_t decodePixel(GfxFormat format, const uint8_t* at)
{
    switch (format) {
    case GFX_FORMAT_A8R8G8B8: {
        uint32_t value = 0;
        std::memcpy(&value, at, 4);
        return value;
    }
    case GFX_FORMAT_X8R8G8B8: {
        uint32_t value = 0;
        std::memcpy(&value, at, 4);
        // The unused byte may hold anything, so it is overwritten to make the pixel opaque.
        return value | 0xFF000000u;
    }
    // Blue comes first in memory, so the three bytes are picked in reverse.
    case GFX_FORMAT_R8G8B8: return argb(0xFF, at[2], at[1], at[0]);
    case GFX_FORMAT_A8: return argb(at[0], 0, 0, 0);
    case GFX_FORMAT_L8: return argb(0xFF, at[0], at[0], at[0]);
    case GFX_FORMAT_R5G6B5: {
        const uint32_t v = read16(at);
        return argb(0xFF, expand(v >> 11, 5), expand((v >> 5) & 0x3F, 6), expand(v & 0x1F, 5));
    }
    case GFX_FORMAT_X1R5G5B5:
    case GFX_FORMAT_A1R5G5B5: {
        const uint32_t v = read16(at);
        // The X format ignores its top bit and is opaque; the A format turns that bit into 255 or
        // 0.
        const uint32_t alpha = format == GFX_FORMAT_X1R5G5B5 || (v & 0x8000) != 0 ? 0xFF : 0;
        return argb(alpha, expand((v >> 10) & 0x1F, 5), expand((v >> 5) & 0x1F, 5), expand(v & 0x1F, 5));
    }
    case GFX_FORMAT_A4R4G4B4: {
        const uint32_t v = read16(at);
        return argb(expand(v >> 12, 4), expand((v >> 8) & 0xF, 4), expand((v >> 4) & 0xF, 4), expand(v & 0xF, 4));
    }
    default: return 0;
    }
}

// Reduces one pixel to the target format. A format without a case writes nothing and reports
// nothing, so callers check writable first.
void encodePixel(GfxFormat format, uint32_t pixel, uint8_t* at)
{
    const uint32_t a = channel(pixel, 24);
    const uint32_t r = channel(pixel, 16);
    const uint32_t g = channel(pixel, 8);
    const uint32_t b = channel(pixel, 0);
    switch (format) {
    case GFX_FORMAT_A8R8G8B8: std::memcpy(at, &pixel, 4); break;
    case GFX_FORMAT_X8R8G8B8: {
        const uint32_t opaque = pixel | 0xFF000000u;
        std::memcpy(at, &opaque, 4);
        break;
    }
    case GFX_FORMAT_R8G8B8:
        at[0] = static_cast<uint8_t>(b);
        at[1] = static_cast<uint8_t>(g);
        at[2] = static_cast<uint8_t>(r);
        break;
    case GFX_FORMAT_A8: at[0] = static_cast<uint8_t>(a); break;
    case GFX_FORMAT_L8: at[0] = static_cast<uint8_t>(r); break; // the maps written as L8 have r = g = b
    case GFX_FORMAT_R5G6B5: write16(at, shrink(r, 5) << 11 | shrink(g, 6) << 5 | shrink(b, 5)); break;
    // The spare top bit is set, so the same bits read as A1R5G5B5 are opaque.
    case GFX_FORMAT_X1R5G5B5: write16(at, 0x8000 | shrink(r, 5) << 10 | shrink(g, 5) << 5 | shrink(b, 5)); break;
    case GFX_FORMAT_A1R5G5B5:
        // One bit of alpha is left, so it is a threshold: 128 is kept as opaque and 127 becomes
        // transparent.
        write16(at, (a >= 128 ? 0x8000 : 0) | shrink(r, 5) << 10 | shrink(g, 5) << 5 | shrink(b, 5));
        break;
    case GFX_FORMAT_A4R4G4B4:
        write16(at, shrink(a, 4) << 12 | shrink(r, 4) << 8 | shrink(g, 4) << 4 | shrink(b, 4));
        break;
    default: break;
    }
}

} // namespace

// A format added here without cases in decodePixel and encodePixel would read as 0 and leave the
// target's bytes unwritten.
bool TexturePixels::writable(GfxFormat format)
{
    switch (format) {
    case GFX_FORMAT_A8R8G8B8:
    case GFX_FORMAT_X8R8G8B8:
    case GFX_FORMAT_R8G8B8:
    case GFX_FORMAT_A8:
    case GFX_FORMAT_L8:
    case GFX_FORMAT_R5G6B5:
    case GFX_FORMAT_X1R5G5B5:
    case GFX_FORMAT_A1R5G5B5:
    case GFX_FORMAT_A4R4G4B4: return true;
    default: return false;
    }
}

TexturePixels TexturePixels::fromImage(const ImageBuffer& image)
{
    const int32_t bytes = image.bytesPerPixel();
    // Only unpacked pixels of 1, 3 or 4 bytes can be read below; anything else, two-byte pixels
    // included, gives an empty result.
    if (image.empty() || !image.hasPixels() || image.isPacked() || (bytes != 1 && bytes != 3 && bytes != 4)) {
        return {};
    }
    TexturePixels result(image.width(), image.height());
    for (int32_t y = 0; y < image.height(); ++y) {
        const uint8_t* row = image.row(y);
        for (int32_t x = 0; x < image.width(); ++x) {
            const uint8_t* at = row + static_cast<size_t>(x) * static_cast<size_t>(bytes);
            switch (bytes) {
            // A single byte is taken as alpha over white, whereas decodePixel gives A8 surfaces a
            // black colour.
            case 1: result.set(x, y, argb(at[0], 0xFF, 0xFF, 0xFF)); break;
            case 3: result.set(x, y, argb(0xFF, at[2], at[1], at[0])); break;
            default: result.set(x, y, argb(at[3], at[2], at[1], at[0])); break;
            }
        }
    }
    return result;
}

TexturePixels TexturePixels::fromSurface(GfxFormat format, const uint8_t* bytes, size_t size, int32_t pitch,
    int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0 || pitch <= 0) {
        return {};
    }
    // Computed in 64 bits so that a large pitch times the rows cannot overflow. The buffer must
    // hold the full pitch for the last row too.
    const int64_t needed = static_cast<int64_t>(pitch) * gfxRowCount(format, height);
    if (needed <= 0 || static_cast<uint64_t>(needed) > size) {
        return {};
    }
    TexturePixels result(width, height);
    if (gfxIsCompressed(format)) {
        // The decoder is given no pitch, so block rows with padding between them cannot be passed
        // on and are refused.
        if (pitch != gfxRowPitch(format, width)) {
            return {};
        }
        std::vector<uint32_t> decoded = gfxDecodeDxt(format, bytes, width, height);
        // A decoded block of another size would break the rule that pixels_ holds width times
        // height entries.
        if (decoded.size() != result.pixels_.size()) {
            return {};
        }
        result.pixels_ = std::move(decoded);
        return result;
    }
    const int32_t pixelBytes = gfxFormatInfo(format).blockBytes;
    // A row of pixels must fit in the pitch: 10 pixels of 4 bytes need at least 40. Otherwise the
    // reads would run into the next row and, on the last one, beyond the size checked above.
    if (!writable(format) || pixelBytes <= 0 || static_cast<int64_t>(pixelBytes) * width > pitch) {
        return {};
    }
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = bytes + static_cast<size_t>(y) * static_cast<size_t>(pitch);
        for (int32_t x = 0; x < width; ++x) {
            result.set(x, y, decodePixel(format, row + static_cast<size_t>(x) * static_cast<size_t>(pixelBytes)));
        }
    }
    return result;
}

// Coordinates are in source pixels, with centres at halves: x = 1.0 lies midway between columns 0
// and 1 and mixes them equally. The image must not be empty, since the clamp's upper bound would
// fall below its lower one.
uint32_t TexturePixels::sample(float x, float y) const
{
    // Bilinear between the four pixel centres around (x, y), edges clamped.
    const float fx = std::clamp(x - 0.5f, 0.0f, static_cast<float>(width_ - 1));
    const float fy = std::clamp(y - 0.5f, 0.0f, static_cast<float>(height_ - 1));
    const auto x0 = static_cast<int32_t>(fx);
    const auto y0 = static_cast<int32_t>(fy);
    // On the last column or row the neighbour is the pixel itself, so nothing outside the image is
    // read.
    const int32_t x1 = std::min(x0 + 1, width_ - 1);
    const int32_t y1 = std::min(y0 + 1, height_ - 1);
    const float tx = fx - static_cast<float>(x0);
    const float ty = fy - static_cast<float>(y0);
    uint32_t out = 0;
    // Each channel is blended by itself, alpha included, so the colour of fully transparent pixels
    // still bleeds into the result.
    for (int shift = 0; shift < 32; shift += 8) {
        const float top = static_cast<float>(channel(at(x0, y0), shift)) * (1 - tx)
            + static_cast<float>(channel(at(x1, y0), shift)) * tx;
        const float bottom = static_cast<float>(channel(at(x0, y1), shift)) * (1 - tx)
            + static_cast<float>(channel(at(x1, y1), shift)) * tx;
        const float value = top * (1 - ty) + bottom * ty;
        out |= static_cast<uint32_t>(std::clamp(std::lround(value), 0L, 255L)) << shift;
    }
    return out;
}

TexturePixels TexturePixels::resized(int32_t width, int32_t height, TextureFilter filter) const
{
    TexturePixels result(width, height);
    // An empty source returns the target as constructed, before the scales or sample could work on
    // a size of 0.
    if (result.empty() || empty()) {
        return result;
    }
    if (width == width_ && height == height_) {
        return *this;
    }
    const float scaleX = static_cast<float>(width_) / static_cast<float>(width);
    const float scaleY = static_cast<float>(height_) / static_cast<float>(height);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint32_t value = 0;
            if (filter == TEXTURE_FILTER_NONE) {
                // No scaling: the image is cropped or padded from the top left, and pixels outside
                // the source become 0, transparent black.
                value = x < width_ && y < height_ ? at(x, y) : 0;
            } else if (filter == TEXTURE_FILTER_POINT) {
                // Takes the source pixel under the target pixel's centre: from 4 columns to 2, x =
                // 0 reads column 1 and x = 1 reads column 3.
                const auto sx = std::min(static_cast<int32_t>((static_cast<float>(x) + 0.5f) * scaleX), width_ - 1);
                const auto sy = std::min(static_cast<int32_t>((static_cast<float>(y) + 0.5f) * scaleY), height_ - 1);
                value = at(sx, sy);
            } else if (scaleX >= 1.0f && scaleY >= 1.0f) {
                // Shrinking: the average of the source pixels the target covers.
                const auto left = static_cast<int32_t>(static_cast<float>(x) * scaleX);
                const auto top = static_cast<int32_t>(static_cast<float>(y) * scaleY);
                // The end is rounded up, so a partly covered column counts in full: from 5 columns
                // to 2, the targets cover 0 to 2 and 2 to 4, sharing column 2. The outer max keeps
                // at least one column, so count below is never 0.
                const int32_t right = std::max(std::min(static_cast<int32_t>(std::ceil((x + 1) * scaleX)), width_), left + 1);
                const int32_t bottom = std::max(std::min(static_cast<int32_t>(std::ceil((y + 1) * scaleY)), height_), top + 1);
                uint64_t sums[4] = {};
                for (int32_t sy = top; sy < bottom; ++sy) {
                    for (int32_t sx = left; sx < right; ++sx) {
                        for (int c = 0; c < 4; ++c) {
                            sums[c] += channel(at(sx, sy), c * 8);
                        }
                    }
                }
                const auto count = static_cast<uint64_t>(right - left) * static_cast<uint64_t>(bottom - top);
                for (int c = 0; c < 4; ++c) {
                    // Half the count is added to round to nearest. An average of bytes cannot
                    // exceed 255, so no clamp is needed before the shift.
                    value |= static_cast<uint32_t>((sums[c] + count / 2) / count) << (c * 8);
                }
            } else {
                // Used when at least one direction grows, even if the other shrinks. From 2
                // columns to 4, x = 1 samples at 0.75, a quarter of the way from column 0 to
                // column 1.
                value = sample((static_cast<float>(x) + 0.5f) * scaleX, (static_cast<float>(y) + 0.5f) * scaleY);
            }
            result.set(x, y, value);
        }
    }
    return result;
}

// Each side stops at 1, so 5 x 1 becomes 2 x 1 and 1 x 1 returns a copy of itself; a loop building
// mip levels needs its own end condition.
TexturePixels TexturePixels::halved() const
{
    return resized(std::max(width_ / 2, 1), std::max(height_ / 2, 1), TEXTURE_FILTER_LINEAR);
}

// A return of false leaves the target untouched. The locked area's size is not known here, so the
// caller must have locked at least width_ by height_ pixels.
bool TexturePixels::write(GfxFormat format, const GfxLockedRect& locked) const
{
    if (!writable(format) || locked.bits == nullptr) {
        return false;
    }
    const int32_t pixelBytes = gfxFormatInfo(format).blockBytes;
    for (int32_t y = 0; y < height_; ++y) {
        // Rows are stepped by the surface's pitch, which may be wider than the pixels; the padding
        // bytes are not written.
        uint8_t* row = locked.bits + static_cast<size_t>(y) * static_cast<size_t>(locked.pitch);
        for (int32_t x = 0; x < width_; ++x) {
            encodePixel(format, at(x, y), row + static_cast<size_t>(x) * static_cast<size_t>(pixelBytes));
        }
    }
    return true;
}

} // namespace kv
