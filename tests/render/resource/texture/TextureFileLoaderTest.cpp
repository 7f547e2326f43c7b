// Texture files in memory to textures, on the null device: what each kind of
// file gives, level contents, sizes and formats asked for, and refusals.
#include "render/resource/texture/TextureFileLoader.h"

#include "core/image/ImageFile.h"
#include "core/stream/MemoryStream.h"
#include "kvimage/DdsWriter.h"
#include "support/ImageSamples.h"
#include "support/NullGfxDevice.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kv {
namespace {

using namespace platform;

// Builds texture files as byte strings, hands them to TextureFileLoader and locks the resulting
// textures to compare their texels. The helpers here make raw pixels, writeDds puts a DDS header
// before them, and other samples are encoded as PNG, TGA or JPEG. The fixture's load() leaves the
// texture and the file's description in members that the checks then read, so a later load
// replaces the results of an earlier one.
std::string pixelBytes(std::initializer_list<uint32_t> pixels)
{
    std::string bytes;
    for (uint32_t pixel : pixels) {
        // Copied in the machine's byte order. On a little-endian machine 0xFFFF0000 becomes 00 00
        // FF FF, which is blue, green, red, alpha as A8R8G8B8 is stored.
        bytes.append(reinterpret_cast<const char*>(&pixel), 4);
    }
    return bytes;
}

// A 4x4 A8R8G8B8 level: four 2x2 blocks of one colour each.
std::string quadrants(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    // Listed row by row from the top: two rows of a a b b, then two of c c d d. Texel (3, 3) is
    // therefore d.
    return pixelBytes({a, a, b, b, a, a, b, b, c, c, d, d, c, c, d, d});
}

class TextureFileLoaderTest : public testing::Test {
protected:
    // Fills the info and texture members. After a refusal the texture is expected to be null, even
    // if an earlier load had set it.
    GfxResult load(const std::string& file, const TextureLoadRequest& request)
    {
        return TextureFileLoader::createTexture(*device, test::dataOf(file), file.size(), request, &info, &texture);
    }

    // Reads four bytes per texel, so it suits the 32-bit formats only. The level is unlocked again
    // before returning, so calls can follow one another.
    uint32_t texel(int32_t level, int32_t x, int32_t y)
    {
        GfxLockedRect locked;
        EXPECT_EQ(texture->lockRect(level, &locked, nullptr, GFX_LOCK_READONLY), GFX_OK);
        uint32_t value = 0;
        // Rows are stepped by the pitch, which may be larger than the width times four.
        std::memcpy(&value, locked.bits + y * locked.pitch + x * 4, 4);
        EXPECT_EQ(texture->unlockRect(level), GFX_OK);
        return value;
    }

    GfxSurfaceDesc levelDesc(int32_t level)
    {
        GfxSurfaceDesc desc;
        EXPECT_EQ(texture->levelDesc(level, &desc), GFX_OK);
        return desc;
    }

    test::NullGfxDevice gfx;
    NullDevice* device = gfx.device;
    std::unique_ptr<GfxTexture> texture;
    TextureFileInfo info;
};

TEST_F(TextureFileLoaderTest, DdsLevelsAreCopiedAsStored)
{
    const std::string level0 = quadrants(0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF);
    const std::string level1 = pixelBytes({0xFF111111, 0xFF222222, 0xFF333333, 0xFF444444});
    const std::string file = writeDds({GFX_FORMAT_A8R8G8B8, 4, 4, 2, false}, level0 + level1);
    TextureLoadRequest request;
    // Takes the count stored in the file, here 2. A whole chain for 4x4 would have 3 levels.
    request.mipLevels = TextureLoadRequest::LEVELS_FROM_FILE;
    ASSERT_EQ(load(file, request), GFX_OK);
    EXPECT_EQ(info.kind, TEXTURE_FILE_DDS);
    EXPECT_EQ(info.mipLevels, 2);
    EXPECT_EQ(texture->levelCount(), 2);
    EXPECT_EQ(texture->format(), GFX_FORMAT_A8R8G8B8);
    EXPECT_EQ(texel(0, 3, 3), 0x80FFFFFFu);
    // Halving level 0 would give the green of its top right quadrant here, 0xFF00FF00.
    EXPECT_EQ(texel(1, 1, 0), 0xFF222222u); // the stored level, not one built by halving
}

TEST_F(TextureFileLoaderTest, AStoredLevelOfTheAskedSizeIsUsedWithoutDecoding)
{
    // DXT1 8x8 with levels 8, 4, 2, 1: asking for 4x4 takes levels 1 to 3.
    std::string payload;
    for (int32_t level = 0; level < 4; ++level) {
        // A DXT1 block covers 4x4 texels, so the 8x8 level needs four. The 4x4, 2x2 and 1x1 levels
        // take one whole block each.
        const int32_t blocks = level == 0 ? 4 : 1;
        for (int32_t b = 0; b < blocks; ++b) {
            // The explicit length keeps the zero bytes, which would otherwise end the string. The
            // last four bytes, the texel indices, mark the level: 0x00 for level 0, 0x11 for level
            // 1, and so on.
            payload += std::string("\x00\xF8\x1F\x00", 4) + std::string(4, static_cast<char>(level * 0x11));
        }
    }
    const std::string file = writeDds({GFX_FORMAT_DXT1, 8, 8, 4, false}, payload);
    TextureLoadRequest request;
    request.width = 4;
    request.height = 4;
    ASSERT_EQ(load(file, request), GFX_OK);
    EXPECT_EQ(texture->format(), GFX_FORMAT_DXT1);
    EXPECT_EQ(texture->levelCount(), 3);
    GfxLockedRect locked;
    ASSERT_EQ(texture->lockRect(0, &locked, nullptr, GFX_LOCK_READONLY), GFX_OK);
    // The 0x11 index bytes belong to the file's level 1. Had the top level been used, they would
    // be 0x00.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(locked.bits), 8),
        std::string("\x00\xF8\x1F\x00\x11\x11\x11\x11", 8));
    EXPECT_EQ(texture->unlockRect(0), GFX_OK);
}

TEST_F(TextureFileLoaderTest, ImageFilesAskedAsDxtStayUncompressed)
{
    // A 4x4 picture with alpha, written as PNG and as TGA.
    test::Bytes pixels = test::patternPixels(4, 4, 4);
    ImageBuffer image = test::imageOf(4, 4, 4, pixels);
    MemoryStream png;
    ASSERT_TRUE(encodeImage(image, png, IMAGE_FORMAT_PNG, 0) > 0);
    // Has to come before the copy below, which takes the buffer's bytes, header included, as a
    // complete TGA file.
    image.writeTgaHeader();
    const std::string tga(reinterpret_cast<const char*>(image.fileBytes()), static_cast<size_t>(image.fileSize()));

    struct Case {
        const char* what;
        std::string file;
        TextureFileKind kind;
    };
    const Case cases[] = {{"png", test::contentsOf(png), TEXTURE_FILE_PNG}, {"tga", tga, TEXTURE_FILE_TGA}};
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        TextureLoadRequest request;
        // A compressed format is asked for, but both kinds of image file must come out as 32-bit
        // texels that keep their alpha.
        request.format = GFX_FORMAT_DXT5;
        ASSERT_EQ(load(testCase.file, request), GFX_OK);
        EXPECT_EQ(info.kind, testCase.kind);
        EXPECT_EQ(info.format, GFX_FORMAT_A8R8G8B8);
        EXPECT_EQ(texture->format(), GFX_FORMAT_A8R8G8B8);
        EXPECT_EQ(texture->levelCount(), 3); // the whole chain: 4, 2, 1
        const uint8_t* first = pixels.data(); // blue, green, red, alpha
        // Packs the sample the way texel() reads it, with alpha in the top byte: bytes 10 20 30 40
        // in hex give 0x40302010.
        const uint32_t expected = static_cast<uint32_t>(first[3]) << 24 | static_cast<uint32_t>(first[2]) << 16
            | static_cast<uint32_t>(first[1]) << 8 | first[0];
        EXPECT_EQ(texel(0, 0, 0), expected);
    }
}

TEST_F(TextureFileLoaderTest, JpegWithoutAlphaIsOpaque)
{
    const test::Bytes samples = test::patternPixels(8, 8, 3);
    const std::string jpeg = test::jpegFile(8, 8, 3, samples, false);
    TextureLoadRequest request;
    request.format = GFX_FORMAT_DXT1;
    request.mipLevels = 1;
    ASSERT_EQ(load(jpeg, request), GFX_OK);
    EXPECT_EQ(info.kind, TEXTURE_FILE_JPG);
    EXPECT_EQ(texture->format(), GFX_FORMAT_X8R8G8B8);
    // The format has no alpha, yet its spare byte must still be full. The colour is not compared,
    // because JPEG is lossy.
    EXPECT_EQ(texel(0, 5, 5) >> 24, 0xFFu);
}

// One scaling request on the 4x4 quadrant picture: the filter, the size asked for, and the two
// opposite corner texels expected in level 0.
struct ScaleCase {
    const char* what;
    TextureFilter filter;
    int32_t width;
    int32_t height;
    uint32_t topLeft;
    uint32_t bottomRight;
};

TEST_F(TextureFileLoaderTest, ImageFiltersScaleAsAsked)
{
    const std::string file = writeDds({GFX_FORMAT_A8R8G8B8, 4, 4, 1, false},
        quadrants(0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF808080));
    // In the one-texel case each colour channel has 255 in one quadrant, 128 in the grey one and 0
    // in two: 383 / 4 = 95.75, rounded to 0x60. Without a filter the picture stays 4x4 in the top
    // left corner, so (7, 7) lies outside it.
    const ScaleCase cases[] = {
        {"linear halving averages each quadrant", TEXTURE_FILTER_LINEAR, 2, 2, 0xFFFF0000, 0xFF808080},
        {"linear to one texel averages all", TEXTURE_FILTER_LINEAR, 1, 1, 0xFF606060, 0xFF606060},
        {"point keeps the nearest texel", TEXTURE_FILTER_POINT, 8, 8, 0xFFFF0000, 0xFF808080},
        {"none pads with transparent black", TEXTURE_FILTER_NONE, 8, 8, 0xFFFF0000, 0x00000000},
    };
    for (const ScaleCase& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        TextureLoadRequest request;
        request.width = testCase.width;
        request.height = testCase.height;
        request.mipLevels = 1;
        request.filter = testCase.filter;
        ASSERT_EQ(load(file, request), GFX_OK);
        EXPECT_EQ(levelDesc(0).width, testCase.width);
        EXPECT_EQ(texel(0, 0, 0), testCase.topLeft);
        EXPECT_EQ(texel(0, testCase.width - 1, testCase.height - 1), testCase.bottomRight);
    }
}

TEST_F(TextureFileLoaderTest, CubeMapsLoadEveryFace)
{
    std::string payload;
    for (int32_t face = 0; face < 6; ++face) {
        // Gives every face its own grey, so a face loaded in the wrong order shows. The sixth,
        // negative Z, is 5 * 0x101010 = 0x505050.
        const uint32_t color = 0xFF000000u | static_cast<uint32_t>(face * 0x101010);
        payload += pixelBytes({color, color, color, color});
    }
    const std::string file = writeDds({GFX_FORMAT_A8R8G8B8, 2, 2, 1, true}, payload);
    std::string why;
    // The description is read separately because createCubeTexture does not return one.
    ASSERT_TRUE(TextureFileInfo::read(test::dataOf(file), file.size(), &info, &why)) << why;
    EXPECT_EQ(info.resourceType, GFX_RESOURCE_CUBETEXTURE);
    std::unique_ptr<GfxCubeTexture> cube;
    ASSERT_EQ(TextureFileLoader::createCubeTexture(*device, test::dataOf(file), file.size(), &cube), GFX_OK);
    GfxLockedRect locked;
    ASSERT_EQ(cube->lockRect(GFX_CUBE_FACE_NEGATIVE_Z, 0, &locked, nullptr, GFX_LOCK_READONLY), GFX_OK);
    uint32_t value = 0;
    std::memcpy(&value, locked.bits, 4);
    EXPECT_EQ(cube->unlockRect(GFX_CUBE_FACE_NEGATIVE_Z, 0), GFX_OK);
    EXPECT_EQ(value, 0xFF505050u);

    // A plain 2D file is no cube map.
    const std::string flat = writeDds({GFX_FORMAT_A8R8G8B8, 2, 2, 1, false}, payload.substr(0, 16));
    // The pointer still holds the cube loaded above, so this also checks that a refusal resets it.
    EXPECT_EQ(TextureFileLoader::createCubeTexture(*device, test::dataOf(flat), flat.size(), &cube),
        GFX_ERR_INVALID_CALL);
    EXPECT_EQ(cube, nullptr);
}

TEST_F(TextureFileLoaderTest, BytesThatAreNoTextureFileAreRefused)
{
    // The payload is complete at first: 4 x 4 texels of 4 bytes make 64. Cutting 10 bytes leaves a
    // valid header that promises more than the file holds.
    std::string truncated = writeDds({GFX_FORMAT_A8R8G8B8, 4, 4, 1, false}, std::string(64, '\x7F'));
    truncated.resize(truncated.size() - 10);
    for (const std::string& bad : {std::string(), std::string("hello, texture"), truncated}) {
        std::string why;
        // The description and the loader must agree: read() refuses with a reason, and
        // createTexture refuses the same bytes.
        EXPECT_FALSE(TextureFileInfo::read(test::dataOf(bad), bad.size(), &info, &why));
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(load(bad, TextureLoadRequest {}), GFX_ERR_INVALID_CALL);
        EXPECT_EQ(texture, nullptr);
    }
}

} // namespace
} // namespace kv
