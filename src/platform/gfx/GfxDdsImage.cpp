/*
 * Turns the header of a DDS file held in memory into a format, a size and a table of byte ranges,
 * one for each face and level. parse checks the header fields, maps the pixel format through
 * formatOf, then walks the faces and levels, adding up their sizes from the end of the header. No
 * pixels are copied: the table holds offsets, so the caller must keep the file's bytes to use it.
 * find looks an entry up in that table.
 */
#include "platform/gfx/GfxDdsImage.h"

#include <cstring>

namespace kv::platform {

namespace {

constexpr uint32_t DDS_MAGIC = 0x20534444; // "DDS "
constexpr uint32_t HEADER_BYTES = 124;
constexpr uint32_t PIXEL_FORMAT_BYTES = 32;
constexpr uint32_t PF_ALPHAPIXELS = 0x1;
constexpr uint32_t PF_ALPHA = 0x2;
constexpr uint32_t PF_FOURCC = 0x4;
constexpr uint32_t PF_RGB = 0x40;
constexpr uint32_t PF_LUMINANCE = 0x20000;
constexpr uint32_t CAPS2_CUBEMAP = 0x200;
constexpr uint32_t CAPS2_ALL_FACES = 0xFC00;

// Puts the value together lowest byte first, so neither alignment nor the host's byte order
// matters. It checks no bounds; parse calls it only once it knows that the whole 128-byte header
// is there.
uint32_t read32(const uint8_t* bytes, size_t offset)
{
    return static_cast<uint32_t>(bytes[offset]) | (static_cast<uint32_t>(bytes[offset + 1]) << 8)
        | (static_cast<uint32_t>(bytes[offset + 2]) << 16) | (static_cast<uint32_t>(bytes[offset + 3]) << 24);
}

struct PixelFormat {
    uint32_t flags;
    uint32_t fourCc;
    uint32_t bits;
    uint32_t red;
    uint32_t green;
    uint32_t blue;
    uint32_t alpha;
};

// The FourCC flag is tested first, and the masks are ignored when it is set. Otherwise bit count
// and colour masks must match a known layout exactly; anything else gives UNKNOWN, which parse
// refuses.
GfxFormat formatOf(const PixelFormat& pf)
{
    if ((pf.flags & PF_FOURCC) != 0) {
        switch (pf.fourCc) {
        case GFX_FORMAT_DXT1: case GFX_FORMAT_DXT2: case GFX_FORMAT_DXT3: case GFX_FORMAT_DXT4: case GFX_FORMAT_DXT5:
            return static_cast<GfxFormat>(pf.fourCc);
        default:
            // Some writers store the numeric format instead of a code.
            return gfxIsTextureFormat(static_cast<GfxFormat>(pf.fourCc)) ? static_cast<GfxFormat>(pf.fourCc)
                                                                          : GFX_FORMAT_UNKNOWN;
        }
    }
    // The alpha mask counts only when a flag announces it: 32-bit pixels with mask 0xFF000000 but
    // neither flag become X8R8G8B8.
    const uint32_t alpha = (pf.flags & (PF_ALPHAPIXELS | PF_ALPHA)) != 0 ? pf.alpha : 0;
    if ((pf.flags & PF_RGB) != 0) {
        if (pf.bits == 32 && pf.red == 0xFF0000 && pf.green == 0xFF00 && pf.blue == 0xFF) {
            return alpha == 0xFF000000u ? GFX_FORMAT_A8R8G8B8 : GFX_FORMAT_X8R8G8B8;
        }
        if (pf.bits == 24 && pf.red == 0xFF0000 && pf.green == 0xFF00 && pf.blue == 0xFF) {
            return GFX_FORMAT_R8G8B8;
        }
        if (pf.bits == 16 && pf.red == 0xF800 && pf.green == 0x7E0 && pf.blue == 0x1F) {
            return GFX_FORMAT_R5G6B5;
        }
        if (pf.bits == 16 && pf.red == 0x7C00 && pf.green == 0x3E0 && pf.blue == 0x1F) {
            return alpha == 0x8000 ? GFX_FORMAT_A1R5G5B5 : GFX_FORMAT_X1R5G5B5;
        }
        // This layout has no variant without alpha, so any alpha mask other than 0xF000 ends in
        // UNKNOWN.
        if (pf.bits == 16 && pf.red == 0xF00 && pf.green == 0xF0 && pf.blue == 0xF && alpha == 0xF000) {
            return GFX_FORMAT_A4R4G4B4;
        }
        return GFX_FORMAT_UNKNOWN;
    }
    if ((pf.flags & PF_LUMINANCE) != 0 && pf.bits == 8 && pf.red == 0xFF) {
        return GFX_FORMAT_L8;
    }
    if ((pf.flags & PF_ALPHA) != 0 && pf.bits == 8 && pf.alpha == 0xFF) {
        return GFX_FORMAT_A8;
    }
    return GFX_FORMAT_UNKNOWN;
}

bool fail(const char** why, const char* reason)
{
    if (why) {
        *why = reason;
    }
    return false;
}

} // namespace

bool GfxDdsImage::isDds(const uint8_t* bytes, size_t size)
{
    return size >= 4 && std::memcmp(bytes, "DDS ", 4) == 0;
}

// Starts from an empty image, so one object can parse several files in turn. When it returns
// false, images is empty, but fields read before the failing check may keep their values.
bool GfxDdsImage::parse(const uint8_t* bytes, size_t size, const char** why)
{
    *this = {};
    if (!bytes || size < HEADER_SIZE) {
        return fail(why, "file shorter than a DDS header");
    }
    if (read32(bytes, 0) != DDS_MAGIC) {
        return fail(why, "not a DDS file");
    }
    if (read32(bytes, 4) != HEADER_BYTES || read32(bytes, 76) != PIXEL_FORMAT_BYTES) {
        return fail(why, "bad DDS header size");
    }
    const uint32_t rawHeight = read32(bytes, 12);
    const uint32_t rawWidth = read32(bytes, 16);
    const uint32_t rawLevels = read32(bytes, 28);
    // The sides are compared while still unsigned, so a huge value cannot turn negative in the
    // casts below and slip past the limit.
    if (rawWidth == 0 || rawHeight == 0 || rawWidth > MAX_SIDE || rawHeight > MAX_SIDE) {
        return fail(why, "bad DDS image size");
    }
    width = static_cast<int32_t>(rawWidth);
    height = static_cast<int32_t>(rawHeight);
    const uint32_t chain = static_cast<uint32_t>(gfxFullMipCount(width, height));
    if (rawLevels > chain) {
        return fail(why, "more DDS mip levels than the image has");
    }
    // A stored count of 0 is read as one level, the full-size image.
    levels = rawLevels == 0 ? 1 : static_cast<int32_t>(rawLevels);
    const PixelFormat pf {read32(bytes, 80), read32(bytes, 84), read32(bytes, 88), read32(bytes, 92),
        read32(bytes, 96), read32(bytes, 100), read32(bytes, 104)};
    format = formatOf(pf);
    if (format == GFX_FORMAT_UNKNOWN) {
        return fail(why, "unsupported DDS pixel format");
    }
    const uint32_t caps2 = read32(bytes, 112);
    faces = 1;
    if ((caps2 & CAPS2_CUBEMAP) != 0) {
        // All six face bits must be set, because the walk below takes the data as six complete
        // faces, one after another.
        if ((caps2 & CAPS2_ALL_FACES) != CAPS2_ALL_FACES) {
            return fail(why, "DDS cube map without all six faces");
        }
        if (width != height) {
            return fail(why, "DDS cube map with unequal sides");
        }
        faces = 6;
    }
    size_t offset = HEADER_SIZE;
    for (int32_t face = 0; face < faces; ++face) {
        for (int32_t level = 0; level < levels; ++level) {
            const int32_t levelWidth = gfxMipSize(width, level);
            const int32_t levelHeight = gfxMipSize(height, level);
            const auto bytesOfLevel = static_cast<size_t>(gfxSurfaceBytes(format, levelWidth, levelHeight));
            // Comparing with what is left avoids the sum offset + bytesOfLevel, which could wrap.
            // In a file of 136 bytes the first level may take up to 136 - 128 = 8 bytes.
            if (offset > size || size - offset < bytesOfLevel) {
                // Drops the entries gathered so far, so no partial table remains, but keeps the
                // format so the caller can still see what the short file held.
                const GfxFormat known = format;
                *this = {};
                format = known;
                return fail(why, "DDS data shorter than its levels");
            }
            images.push_back({face, level, levelWidth, levelHeight, offset, bytesOfLevel});
            offset += bytesOfLevel;
        }
    }
    return true;
}

// Returns null when the file has no such face or level. The pointer leads into images and is good
// only until that vector changes, as in the next parse.
const GfxDdsLevel* GfxDdsImage::find(int32_t face, int32_t level) const
{
    for (const GfxDdsLevel& image : images) {
        if (image.face == face && image.level == level) {
            return &image;
        }
    }
    return nullptr;
}

} // namespace kv::platform
