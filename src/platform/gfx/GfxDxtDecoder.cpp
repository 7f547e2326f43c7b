/*
 * Expands DXT blocks to 0xAARRGGBB pixels on the CPU, keeping no state between calls. gfxDecodeDxt
 * walks a surface block by block, and gfxDecodeDxtBlock chooses the steps for the format. Colours
 * are decoded first and write whole pixels; for DXT2-5 an alpha step then replaces only the top
 * byte, so it has to run second. In those 16-byte blocks the alpha half comes first and the colour
 * half starts at byte 8.
 */
#include "platform/gfx/GfxDxtDecoder.h"

namespace kv::platform {

namespace {

uint32_t read16(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8);
}

// Copies the top bits of a channel into its empty low bits, so that the largest value reaches 255
// and not 248: r5 = 31 gives 248 | 7 = 255, and g6 = 32 gives 128 | 2 = 130.
void expand565(uint32_t color, uint32_t* r, uint32_t* g, uint32_t* b)
{
    const uint32_t r5 = (color >> 11) & 31;
    const uint32_t g6 = (color >> 5) & 63;
    const uint32_t b5 = color & 31;
    *r = (r5 << 3) | (r5 >> 2);
    *g = (g6 << 2) | (g6 >> 4);
    *b = (b5 << 3) | (b5 >> 2);
}

// The colour part shared by all DXT formats; `fourColors` forces the
// four-colour mode that DXT2-5 always use.
void decodeColors(const uint8_t* block, bool fourColors, uint32_t out[16])
{
    const uint32_t c0 = read16(block);
    const uint32_t c1 = read16(block + 2);
    uint32_t r[4];
    uint32_t g[4];
    uint32_t b[4];
    uint32_t a[4] = {255, 255, 255, 255};
    expand565(c0, &r[0], &g[0], &b[0]);
    expand565(c1, &r[1], &g[1], &b[1]);
    // The order of the two raw 16-bit colours selects the mode, so they must be compared before
    // expansion. Equal colours take the three-colour branch. In four-colour mode, reds of 255 and
    // 0 give 170 and 85 in between.
    if (fourColors || c0 > c1) {
        r[2] = (2 * r[0] + r[1]) / 3;
        g[2] = (2 * g[0] + g[1]) / 3;
        b[2] = (2 * b[0] + b[1]) / 3;
        r[3] = (r[0] + 2 * r[1]) / 3;
        g[3] = (g[0] + 2 * g[1]) / 3;
        b[3] = (b[0] + 2 * b[1]) / 3;
    } else {
        r[2] = (r[0] + r[1]) / 2;
        g[2] = (g[0] + g[1]) / 2;
        b[2] = (b[0] + b[1]) / 2;
        // Index 3 is transparent black in this mode, the only way a colour block yields an alpha
        // other than 255.
        r[3] = 0;
        g[3] = 0;
        b[3] = 0;
        a[3] = 0;
    }
    // Two bits per pixel with pixel 0 in the lowest bits, so each byte holds one row of four
    // pixels.
    const uint32_t indices = static_cast<uint32_t>(block[4]) | (static_cast<uint32_t>(block[5]) << 8)
        | (static_cast<uint32_t>(block[6]) << 16) | (static_cast<uint32_t>(block[7]) << 24);
    for (int i = 0; i < 16; ++i) {
        const uint32_t index = (indices >> (2 * i)) & 3;
        out[i] = (a[index] << 24) | (r[index] << 16) | (g[index] << 8) | b[index];
    }
}

void applyExplicitAlpha(const uint8_t* alpha, uint32_t out[16])
{
    for (int i = 0; i < 16; ++i) {
        // The low half of a byte belongs to the even pixel. Multiplying by 17 spreads 0..15 evenly
        // over 0..255, so 8 becomes 136.
        const uint32_t nibble = (alpha[i / 2] >> (4 * (i % 2))) & 15;
        out[i] = (out[i] & 0x00FFFFFFu) | ((nibble * 17) << 24);
    }
}

void applyInterpolatedAlpha(const uint8_t* alpha, uint32_t out[16])
{
    uint32_t values[8];
    values[0] = alpha[0];
    values[1] = alpha[1];
    // Here too the order of the end values picks the mode: 255 and 0 give six steps, the first (6
    // * 255) / 7 = 218, while 0 and 255 give four steps, the first 51, plus fixed 0 and 255.
    if (values[0] > values[1]) {
        for (uint32_t i = 1; i < 7; ++i) {
            values[i + 1] = ((7 - i) * values[0] + i * values[1]) / 7;
        }
    } else {
        for (uint32_t i = 1; i < 5; ++i) {
            values[i + 1] = ((5 - i) * values[0] + i * values[1]) / 5;
        }
        values[6] = 0;
        values[7] = 255;
    }
    // The 3-bit indices cross byte borders (pixel 2 uses bits 6 to 8), so all 48 bits are gathered
    // before any is read.
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i) {
        bits |= static_cast<uint64_t>(alpha[2 + i]) << (8 * i);
    }
    for (int i = 0; i < 16; ++i) {
        const uint32_t index = static_cast<uint32_t>((bits >> (3 * i)) & 7);
        out[i] = (out[i] & 0x00FFFFFFu) | (values[index] << 24);
    }
}

} // namespace

void gfxDecodeDxtBlock(GfxFormat format, const uint8_t* block, uint32_t out[16])
{
    switch (format) {
    case GFX_FORMAT_DXT1:
        decodeColors(block, false, out);
        break;
    case GFX_FORMAT_DXT2:
    case GFX_FORMAT_DXT3:
        decodeColors(block + 8, true, out);
        applyExplicitAlpha(block, out);
        break;
    case GFX_FORMAT_DXT4:
    case GFX_FORMAT_DXT5:
        decodeColors(block + 8, true, out);
        applyInterpolatedAlpha(block, out);
        break;
    // Any other format gives zeroed pixels, so the caller never reads an unset block.
    default:
        for (int i = 0; i < 16; ++i) {
            out[i] = 0;
        }
        break;
    }
}

std::vector<uint32_t> gfxDecodeDxt(GfxFormat format, const uint8_t* blocks, int32_t width, int32_t height)
{
    if (!gfxIsCompressed(format) || width <= 0 || height <= 0) {
        return {};
    }
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    const int32_t blockBytes = gfxFormatInfo(format).blockBytes;
    const int32_t pitch = gfxRowPitch(format, width);
    for (int32_t by = 0; by < (height + 3) / 4; ++by) {
        for (int32_t bx = 0; bx < (width + 3) / 4; ++bx) {
            uint32_t block[16];
            gfxDecodeDxtBlock(format, blocks + static_cast<size_t>(by) * static_cast<size_t>(pitch)
                    + static_cast<size_t>(bx) * static_cast<size_t>(blockBytes),
                block);
            for (int32_t y = 0; y < 4; ++y) {
                for (int32_t x = 0; x < 4; ++x) {
                    const int32_t px = bx * 4 + x;
                    const int32_t py = by * 4 + y;
                    // Blocks at the right and bottom edges can reach past the surface: 5x5 pixels
                    // take 2x2 blocks, and the pixels outside are dropped.
                    if (px < width && py < height) {
                        pixels[static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px)] =
                            block[y * 4 + x];
                    }
                }
            }
        }
    }
    return pixels;
}

} // namespace kv::platform
