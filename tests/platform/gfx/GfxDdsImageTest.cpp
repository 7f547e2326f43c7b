/*
 * Checks the DDS parser on files built in memory by writeDds. Well-formed files must give the
 * right format, level, face and image layout; damaged copies must be refused with a reason and no
 * images. The damage is done by patching single header fields or cutting bytes off, so each
 * refusal points at one rule.
 */
#include "platform/gfx/GfxDdsImage.h"

#include "kvimage/DdsWriter.h"

#include <gtest/gtest.h>

#include <functional>

namespace kv::platform {
namespace {

const uint8_t* bytesOf(const std::string& file)
{
    return reinterpret_cast<const uint8_t*>(file.data());
}

TEST(GfxDdsImageTest, ReadsFormatsLevelsAndFaces)
{
    struct Case {
        DdsDescription description;
        size_t payload;
        int32_t images;
        // Counted from the start of the file, so it includes the 128 bytes of magic and header.
        size_t lastOffset;
    };
    // In the first row the 8x8 level takes four 8-byte blocks and the 4x4, 2x2 and 1x1 levels one
    // block each, so the last image starts at 128 + 32 + 8 + 8 = 176. In the cube row a face takes
    // 16 + 4 = 20 bytes and holds its whole level chain before the next face begins, so the last
    // image starts at 128 + 5 * 20 + 16 = 244.
    const Case cases[] = {
        {{GFX_FORMAT_DXT1, 8, 8, 4, false}, 32 + 8 + 8 + 8, 4, 128 + 48},
        {{GFX_FORMAT_DXT5, 4, 4, 1, false}, 16, 1, 128},
        {{GFX_FORMAT_A8R8G8B8, 2, 2, 2, true}, 6 * (16 + 4), 12, 128 + 5 * 20 + 16},
        {{GFX_FORMAT_X8R8G8B8, 3, 1, 1, false}, 12, 1, 128},
        {{GFX_FORMAT_R8G8B8, 3, 1, 1, false}, 9, 1, 128},
        {{GFX_FORMAT_R5G6B5, 2, 2, 1, false}, 8, 1, 128},
        {{GFX_FORMAT_A1R5G5B5, 2, 2, 1, false}, 8, 1, 128},
        {{GFX_FORMAT_X1R5G5B5, 2, 2, 1, false}, 8, 1, 128},
        {{GFX_FORMAT_A4R4G4B4, 2, 2, 1, false}, 8, 1, 128},
        {{GFX_FORMAT_A8, 5, 1, 1, false}, 5, 1, 128},
        {{GFX_FORMAT_L8, 5, 1, 1, false}, 5, 1, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(gfxFormatInfo(c.description.format).name);
        const std::string file = writeDds(c.description, std::string(c.payload, '\x5A'));
        GfxDdsImage image;
        const char* why = nullptr;
        ASSERT_TRUE(image.parse(bytesOf(file), file.size(), &why)) << why;
        EXPECT_EQ(image.format, c.description.format);
        EXPECT_EQ(image.width, c.description.width);
        EXPECT_EQ(image.levels, c.description.levels);
        EXPECT_EQ(image.faces, c.description.cube ? 6 : 1);
        ASSERT_EQ(static_cast<int32_t>(image.images.size()), c.images);
        EXPECT_EQ(image.images.back().offset, c.lastOffset);
        // The last image must end exactly where the file does, which ties the computed sizes to
        // the payload.
        EXPECT_EQ(image.images.back().offset + image.images.back().size, file.size());
    }
}

TEST(GfxDdsImageTest, MalformedFilesAreRefused)
{
    const DdsDescription good {GFX_FORMAT_DXT1, 8, 8, 2, false};
    // 128 + 32 + 8 = 168 bytes. The rows below that cut bytes off count on the last 8 being the
    // whole 4x4 level.
    const std::string valid = writeDds(good, std::string(32 + 8, '\0'));
    struct Case {
        const char* what;
        std::function<std::string()> make;
    };
    // Patch offsets count from the start of the file, magic included. An 8x8 image has four levels
    // (8, 4, 2, 1), so a count of 5 is one too many.
    const Case cases[] = {
        {"empty", [] { return std::string(); }},
        {"truncated header", [&] { return valid.substr(0, 100); }},
        {"bad magic", [&] { std::string f = valid; f[0] = 'X'; return f; }},
        {"header size", [&] { std::string f = valid; patchDds32(f, 4, 128); return f; }},
        {"pixel format size", [&] { std::string f = valid; patchDds32(f, 76, 0); return f; }},
        {"zero width", [&] { std::string f = valid; patchDds32(f, 16, 0); return f; }},
        {"hostile height", [&] { std::string f = valid; patchDds32(f, 12, 0x7FFFFFFF); return f; }},
        {"more levels than the chain", [&] { std::string f = valid; patchDds32(f, 28, 5); return f; }},
        {"hostile level count", [&] { std::string f = valid; patchDds32(f, 28, 0xFFFFFFFF); return f; }},
        {"unknown four-character code", [&] { std::string f = valid; patchDds32(f, 84, 0x41424344); return f; }},
        {"unknown bit masks", [] {
             // This row needs an uncompressed format, because the colour masks matter only there;
             // the patch puts blue's mask in red's place.
             std::string f = writeDds({GFX_FORMAT_A8R8G8B8, 2, 2, 1, false}, std::string(16, '\0'));
             patchDds32(f, 92, 0xFF);
             return f;
         }},
        {"one byte short", [&] { return valid.substr(0, valid.size() - 1); }},
        {"a level missing", [&] { return valid.substr(0, valid.size() - 8); }},
        {"cube with five faces", [] {
             std::string f = writeDds({GFX_FORMAT_A8, 4, 4, 1, true}, std::string(6 * 16, '\0'));
             // 0x200 marks a cube and 0x7C00 holds five face bits, where a whole cube has the six
             // of 0xFC00.
             patchDds32(f, 112, 0x200 | 0x7C00);
             return f;
         }},
        {"cube with unequal sides", [] {
             std::string f = writeDds({GFX_FORMAT_A8, 4, 4, 1, true}, std::string(6 * 16, '\0'));
             patchDds32(f, 12, 2);
             return f;
         }},
    };
    for (const Case& c : cases) {
        const std::string file = c.make();
        GfxDdsImage image;
        const char* why = nullptr;
        EXPECT_FALSE(image.parse(bytesOf(file), file.size(), &why)) << c.what;
        EXPECT_NE(why, nullptr) << c.what;
        // A refused file must leave no half-filled image list behind, even when the fault lies
        // past the first level.
        EXPECT_TRUE(image.images.empty()) << c.what;
    }
}

} // namespace
} // namespace kv::platform
