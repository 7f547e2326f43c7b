// Pixel, depth and index formats with their memory layouts. The numeric
// values are the ones stored in game data and printed in logs; the block
// compressed formats are four-character codes, as in texture files.
#pragma once

#include <cstdint>

namespace kv::platform {

constexpr uint32_t gfxFourCc(char a, char b, char c, char d)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) | (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8)
        | (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) | (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}

enum GfxFormat : uint32_t {
    GFX_FORMAT_UNKNOWN = 0,
    GFX_FORMAT_R8G8B8 = 20,
    GFX_FORMAT_A8R8G8B8 = 21,
    GFX_FORMAT_X8R8G8B8 = 22,
    GFX_FORMAT_R5G6B5 = 23,
    GFX_FORMAT_X1R5G5B5 = 24,
    GFX_FORMAT_A1R5G5B5 = 25,
    GFX_FORMAT_A4R4G4B4 = 26,
    GFX_FORMAT_A8 = 28,
    GFX_FORMAT_L8 = 50,
    GFX_FORMAT_D32 = 71,
    GFX_FORMAT_D15S1 = 73,
    GFX_FORMAT_D24S8 = 75,
    GFX_FORMAT_D24X8 = 77,
    GFX_FORMAT_D24X4S4 = 79,
    GFX_FORMAT_D16 = 80,
    GFX_FORMAT_INDEX16 = 101,
    GFX_FORMAT_INDEX32 = 102,
    GFX_FORMAT_DXT1 = gfxFourCc('D', 'X', 'T', '1'),
    GFX_FORMAT_DXT2 = gfxFourCc('D', 'X', 'T', '2'),
    GFX_FORMAT_DXT3 = gfxFourCc('D', 'X', 'T', '3'),
    GFX_FORMAT_DXT4 = gfxFourCc('D', 'X', 'T', '4'),
    GFX_FORMAT_DXT5 = gfxFourCc('D', 'X', 'T', '5'),
};

enum GfxFormatKind : int32_t {
    GFX_FORMAT_KIND_NONE = 0, // not a format this layer knows
    GFX_FORMAT_KIND_COLOR = 1,
    GFX_FORMAT_KIND_COMPRESSED = 2,
    GFX_FORMAT_KIND_DEPTH = 3,
    GFX_FORMAT_KIND_INDEX = 4,
};

struct GfxFormatInfo {
    GfxFormat format = GFX_FORMAT_UNKNOWN;
    GfxFormatKind kind = GFX_FORMAT_KIND_NONE;
    int32_t blockBytes = 0; // bytes per pixel, or per 4x4 block when compressed
    int32_t colorBits = 0;  // bits of the weakest colour channel
    int32_t alphaBits = 0;
    int32_t depthBits = 0;
    int32_t stencilBits = 0;
    const char* name = "UNKNOWN";
};

// The format's row; kind NONE for anything unknown.
const GfxFormatInfo& gfxFormatInfo(GfxFormat format);
bool gfxIsCompressed(GfxFormat format);
bool gfxIsDepthFormat(GfxFormat format);
// Textures and surfaces may hold this format (colour or compressed).
bool gfxIsTextureFormat(GfxFormat format);

// The size of mip level `level` of a side `size` long (never below 1).
int32_t gfxMipSize(int32_t size, int32_t level);
// Levels of a full chain down to 1x1.
int32_t gfxFullMipCount(int32_t width, int32_t height);
// Bytes of one row of pixels (of 4-pixel block rows when compressed).
int32_t gfxRowPitch(GfxFormat format, int32_t width);
// Rows of the pitch above that a surface of this height has.
int32_t gfxRowCount(GfxFormat format, int32_t height);
// Bytes of a whole surface; -1 when the format is unknown or too big.
int64_t gfxSurfaceBytes(GfxFormat format, int32_t width, int32_t height);

} // namespace kv::platform
