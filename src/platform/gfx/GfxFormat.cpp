/*
 * Answers questions about a format's memory layout from one constant table. gfxFormatInfo does the
 * lookup, and the kind tests, pitch, row count and surface size build on the row it returns. An
 * unknown format gets a fallback row of kind NONE with zero block bytes, so the kind tests say no,
 * the pitch is 0 and the surface size is -1.
 */
#include "platform/gfx/GfxFormat.h"

namespace kv::platform {

namespace {

// The values are positional and follow the field order of GfxFormatInfo, so a field added or moved
// there has to be matched in these rows. R5G6B5 lists 5 colour bits because the weakest channel
// counts.
constexpr GfxFormatInfo FORMATS[] = {
    {GFX_FORMAT_R8G8B8, GFX_FORMAT_KIND_COLOR, 3, 8, 0, 0, 0, "R8G8B8"},
    {GFX_FORMAT_A8R8G8B8, GFX_FORMAT_KIND_COLOR, 4, 8, 8, 0, 0, "A8R8G8B8"},
    {GFX_FORMAT_X8R8G8B8, GFX_FORMAT_KIND_COLOR, 4, 8, 0, 0, 0, "X8R8G8B8"},
    {GFX_FORMAT_R5G6B5, GFX_FORMAT_KIND_COLOR, 2, 5, 0, 0, 0, "R5G6B5"},
    {GFX_FORMAT_X1R5G5B5, GFX_FORMAT_KIND_COLOR, 2, 5, 0, 0, 0, "X1R5G5B5"},
    {GFX_FORMAT_A1R5G5B5, GFX_FORMAT_KIND_COLOR, 2, 5, 1, 0, 0, "A1R5G5B5"},
    {GFX_FORMAT_A4R4G4B4, GFX_FORMAT_KIND_COLOR, 2, 4, 4, 0, 0, "A4R4G4B4"},
    {GFX_FORMAT_A8, GFX_FORMAT_KIND_COLOR, 1, 0, 8, 0, 0, "A8"},
    {GFX_FORMAT_L8, GFX_FORMAT_KIND_COLOR, 1, 0, 0, 0, 0, "L8"},
    {GFX_FORMAT_D32, GFX_FORMAT_KIND_DEPTH, 4, 0, 0, 32, 0, "D32"},
    {GFX_FORMAT_D15S1, GFX_FORMAT_KIND_DEPTH, 2, 0, 0, 15, 1, "D15S1"},
    {GFX_FORMAT_D24S8, GFX_FORMAT_KIND_DEPTH, 4, 0, 0, 24, 8, "D24S8"},
    {GFX_FORMAT_D24X8, GFX_FORMAT_KIND_DEPTH, 4, 0, 0, 24, 0, "D24X8"},
    {GFX_FORMAT_D24X4S4, GFX_FORMAT_KIND_DEPTH, 4, 0, 0, 24, 4, "D24X4S4"},
    {GFX_FORMAT_D16, GFX_FORMAT_KIND_DEPTH, 2, 0, 0, 16, 0, "D16"},
    {GFX_FORMAT_INDEX16, GFX_FORMAT_KIND_INDEX, 2, 0, 0, 0, 0, "INDEX16"},
    {GFX_FORMAT_INDEX32, GFX_FORMAT_KIND_INDEX, 4, 0, 0, 0, 0, "INDEX32"},
    {GFX_FORMAT_DXT1, GFX_FORMAT_KIND_COMPRESSED, 8, 5, 1, 0, 0, "DXT1"},
    {GFX_FORMAT_DXT2, GFX_FORMAT_KIND_COMPRESSED, 16, 5, 4, 0, 0, "DXT2"},
    {GFX_FORMAT_DXT3, GFX_FORMAT_KIND_COMPRESSED, 16, 5, 4, 0, 0, "DXT3"},
    {GFX_FORMAT_DXT4, GFX_FORMAT_KIND_COMPRESSED, 16, 5, 8, 0, 0, "DXT4"},
    {GFX_FORMAT_DXT5, GFX_FORMAT_KIND_COMPRESSED, 16, 5, 8, 0, 0, "DXT5"},
};

constexpr GfxFormatInfo UNKNOWN_FORMAT {};

} // namespace

const GfxFormatInfo& gfxFormatInfo(GfxFormat format)
{
    for (const GfxFormatInfo& info : FORMATS) {
        // The reference returned points into static storage, so callers may keep it.
        if (info.format == format) {
            return info;
        }
    }
    return UNKNOWN_FORMAT;
}

bool gfxIsCompressed(GfxFormat format)
{
    return gfxFormatInfo(format).kind == GFX_FORMAT_KIND_COMPRESSED;
}

bool gfxIsDepthFormat(GfxFormat format)
{
    return gfxFormatInfo(format).kind == GFX_FORMAT_KIND_DEPTH;
}

bool gfxIsTextureFormat(GfxFormat format)
{
    const GfxFormatKind kind = gfxFormatInfo(format).kind;
    return kind == GFX_FORMAT_KIND_COLOR || kind == GFX_FORMAT_KIND_COMPRESSED;
}

int32_t gfxMipSize(int32_t size, int32_t level)
{
    // Shifting a 32-bit value by 32 or more is undefined, so levels outside 0..30 are answered
    // without a shift.
    if (level < 0 || level > 30) {
        return 1;
    }
    const int32_t shifted = size >> level;
    return shifted < 1 ? 1 : shifted;
}

// Counts the halvings of the longer side, rounding down: 256x64 has 9 levels, and a side of 5 goes
// 5, 2, 1 for 3 levels.
int32_t gfxFullMipCount(int32_t width, int32_t height)
{
    int32_t largest = width > height ? width : height;
    int32_t count = 1;
    while (largest > 1) {
        largest >>= 1;
        ++count;
    }
    return count;
}

int32_t gfxRowPitch(GfxFormat format, int32_t width)
{
    const GfxFormatInfo& info = gfxFormatInfo(format);
    if (info.kind == GFX_FORMAT_KIND_COMPRESSED) {
        // A partly covered block still takes its full bytes: a DXT1 row 5 pixels wide is 2 blocks,
        // 16 bytes. Uncompressed rows get no padding.
        return ((width + 3) / 4) * info.blockBytes;
    }
    return width * info.blockBytes;
}

int32_t gfxRowCount(GfxFormat format, int32_t height)
{
    return gfxIsCompressed(format) ? (height + 3) / 4 : height;
}

int64_t gfxSurfaceBytes(GfxFormat format, int32_t width, int32_t height)
{
    const GfxFormatInfo& info = gfxFormatInfo(format);
    if (info.kind == GFX_FORMAT_KIND_NONE || width <= 0 || height <= 0) {
        return -1;
    }
    // The product is taken in 64 bits so that the limit test can see it: 16384x32768 at 4 bytes
    // per pixel is exactly 2^31 and gives -1.
    const int64_t bytes = static_cast<int64_t>(gfxRowPitch(format, width)) * gfxRowCount(format, height);
    constexpr int64_t LIMIT = int64_t {1} << 31;
    return bytes >= LIMIT ? -1 : bytes;
}

} // namespace kv::platform
