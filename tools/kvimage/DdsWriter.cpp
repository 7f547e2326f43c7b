/*
 * Builds a DDS file in memory as a fixed 128-byte header followed by the caller's payload. The
 * format picks the pixel layout fields and decides whether the size field holds a row pitch or the
 * byte size of the top level. Fields are appended strictly in file order, so moving or dropping
 * one write shifts everything after it. The payload is not checked against the description;
 * matching them is up to the caller.
 */
#include "kvimage/DdsWriter.h"

namespace kv {

using namespace platform;

namespace {

// Shifting out the low byte first gives little-endian output on any host: 0x20534444 becomes 44 44
// 53 20, which reads "DDS ".
void put32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// The members stand in the order the header stores them, and masksOf fills them by position, so
// reordering them changes the meaning of its table.
struct Masks {
    uint32_t flags;
    uint32_t fourCc;
    uint32_t bits;
    uint32_t red;
    uint32_t green;
    uint32_t blue;
    uint32_t alpha;
};

Masks masksOf(GfxFormat format)
{
    constexpr uint32_t ALPHAPIXELS = 0x1;
    constexpr uint32_t ALPHA = 0x2;
    constexpr uint32_t FOURCC = 0x4;
    constexpr uint32_t RGB = 0x40;
    constexpr uint32_t LUMINANCE = 0x20000;
    switch (format) {
    case GFX_FORMAT_A8R8G8B8: return {RGB | ALPHAPIXELS, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u};
    case GFX_FORMAT_X8R8G8B8: return {RGB, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0};
    case GFX_FORMAT_R8G8B8: return {RGB, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0};
    case GFX_FORMAT_R5G6B5: return {RGB, 0, 16, 0xF800, 0x7E0, 0x1F, 0};
    case GFX_FORMAT_A1R5G5B5: return {RGB | ALPHAPIXELS, 0, 16, 0x7C00, 0x3E0, 0x1F, 0x8000};
    case GFX_FORMAT_X1R5G5B5: return {RGB, 0, 16, 0x7C00, 0x3E0, 0x1F, 0};
    case GFX_FORMAT_A4R4G4B4: return {RGB | ALPHAPIXELS, 0, 16, 0xF00, 0xF0, 0xF, 0xF000};
    case GFX_FORMAT_A8: return {ALPHA, 0, 8, 0, 0, 0, 0xFF};
    case GFX_FORMAT_L8: return {LUMINANCE, 0, 8, 0xFF, 0, 0, 0};
    // The enum value itself is written as the FourCC, so this suits formats whose value is that
    // code. The bit count and masks stay 0.
    default: return {FOURCC, static_cast<uint32_t>(format), 0, 0, 0, 0, 0};
    }
}

bool isBlockFormat(GfxFormat format)
{
    return format == GFX_FORMAT_DXT1 || format == GFX_FORMAT_DXT2 || format == GFX_FORMAT_DXT3
        || format == GFX_FORMAT_DXT4 || format == GFX_FORMAT_DXT5;
}

// Row pitch, or the size of level 0 for block formats (the header's field).
uint32_t pitchOrLinearSize(const DdsDescription& description, uint32_t bits)
{
    const auto width = static_cast<uint32_t>(description.width);
    const auto height = static_cast<uint32_t>(description.height);
    if (isBlockFormat(description.format)) {
        // Blocks cover 4 x 4 pixels and partly filled ones count whole: a 5 x 5 DXT1 picture needs
        // 2 * 2 blocks of 8 bytes, 32 in all.
        const uint32_t blockBytes = description.format == GFX_FORMAT_DXT1 ? 8 : 16;
        return ((width + 3) / 4) * ((height + 3) / 4) * blockBytes;
    }
    // Rows are taken as tightly packed: three R8G8B8 pixels give 9 bytes, not 12.
    return width * (bits / 8);
}

} // namespace

std::string writeDds(const DdsDescription& description, const std::string& payload)
{
    const bool compressed = isBlockFormat(description.format);
    const Masks masks = masksOf(description.format);
    std::string out;
    put32(out, 0x20534444); // "DDS "
    // The header size leaves out the four magic bytes, so the payload starts at offset 128.
    put32(out, 124);
    // Marks which fields are valid: caps, height, width and pixel format in every file, the mip
    // count only with several levels, and either linear size or pitch.
    const uint32_t flags = 0x1 | 0x2 | 0x4 | 0x1000 | (description.levels > 1 ? 0x20000u : 0u)
        | (compressed ? 0x80000u : 0x8u);
    put32(out, flags);
    put32(out, static_cast<uint32_t>(description.height));
    put32(out, static_cast<uint32_t>(description.width));
    put32(out, pitchOrLinearSize(description, masks.bits));
    put32(out, 0); // depth
    put32(out, static_cast<uint32_t>(description.levels));
    // These reserved words place the pixel format block at offset 76.
    for (int i = 0; i < 11; ++i) {
        put32(out, 0);
    }
    put32(out, 32);
    put32(out, masks.flags);
    put32(out, masks.fourCc);
    put32(out, masks.bits);
    put32(out, masks.red);
    put32(out, masks.green);
    put32(out, masks.blue);
    put32(out, masks.alpha);
    // Both mipmapped and cube textures need the "complex" bit 0x8; 0x400008 joins it with the
    // mipmap bit.
    put32(out, 0x1000 | (description.levels > 1 ? 0x400008u : 0u) | (description.cube ? 0x8u : 0u));
    // The cube map bit together with the bits of all six faces, so a cube's payload must hold all
    // six.
    put32(out, description.cube ? 0x200u | 0xFC00u : 0u);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    return out + payload;
}

// Offsets count from the start of the file, magic included, so the width is at 16. Bytes past the
// end are dropped and the file never grows: offset 126 of a 128-byte file changes two bytes.
void patchDds32(std::string& file, size_t offset, uint32_t value)
{
    for (size_t i = 0; i < 4 && offset + i < file.size(); ++i) {
        file[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

} // namespace kv
