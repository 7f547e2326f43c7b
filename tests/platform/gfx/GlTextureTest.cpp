// Texture upload, sampling and readback on the GL device: every format,
// DXT blocks from a DDS file (natively and decoded on the CPU), mip levels,
// cube faces and partial locks of dynamic textures.
#include "support/GlTestDevice.h"
#include "platform/gfx/GfxDdsImage.h"
#include "platform/gfx/GfxDxtDecoder.h"
#include "platform/gfx/gl/EglSurfacelessContext.h"
#include "platform/gfx/gl/GlSystem.h"
#include "kvimage/DdsWriter.h"

#include <cmath>
#include <cstring>
#include <iterator>

namespace kv::test {
namespace {

using namespace platform;

// Scales a channel of the given number of bits to 0..255 with rounding. The largest value gives
// exactly 255, and 16 of 5 bits gives 16 / 31 * 255 = 131.6, so 132.
uint32_t expand(uint32_t value, int bits)
{
    const double max = (1 << bits) - 1;
    return static_cast<uint32_t>(std::lround(static_cast<double>(value) / max * 255.0));
}

// The bytes of one pixel of `format` for 0xAARRGGBB, written as the format lays it out.
std::string encode(GfxFormat format, uint32_t argb)
{
    const uint32_t a = argb >> 24;
    const uint32_t r = (argb >> 16) & 0xFF;
    const uint32_t g = (argb >> 8) & 0xFF;
    const uint32_t b = argb & 0xFF;
    // Writes the lowest byte first, which is how these formats lie in memory. 0xFFFF0000 with a
    // count of 4 becomes 00 00 FF FF: blue, green, red, alpha.
    auto bytes = [](uint32_t value, int count) {
        std::string out;
        for (int i = 0; i < count; ++i) {
            out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
        }
        return out;
    };
    switch (format) {
    case GFX_FORMAT_A8R8G8B8: return bytes(argb, 4);
    // The unused byte is written as 0xFF, and the read-back test compares it like the others.
    case GFX_FORMAT_X8R8G8B8: return bytes(argb | 0xFF000000u, 4);
    case GFX_FORMAT_R8G8B8: return bytes(argb, 3);
    // Low bits are cut off, not rounded, and sampled() has to cut in the same way. Grey 0x80 in
    // each channel gives 16, 32 and 16, packed as 0x8410.
    case GFX_FORMAT_R5G6B5: return bytes(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3), 2);
    case GFX_FORMAT_X1R5G5B5: return bytes(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3), 2);
    // The single alpha bit is the top bit of the 8-bit alpha: 0x80 sets it, 0x40 does not.
    case GFX_FORMAT_A1R5G5B5: return bytes(((a >> 7) << 15) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3), 2);
    case GFX_FORMAT_A4R4G4B4: return bytes(((a >> 4) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4), 2);
    case GFX_FORMAT_A8: return bytes(a, 1);
    // Luminance is taken from red alone, so pure green and pure blue are stored as 0.
    case GFX_FORMAT_L8: return bytes(r, 1);
    // Formats without a case, the compressed ones among them, give an empty string.
    default: return {};
    }
}

// What sampling a texel of `format` written from `argb` gives.
uint32_t sampled(GfxFormat format, uint32_t argb)
{
    // The counterpart of encode(): the same bits are dropped, then what is left is widened by
    // expand(). Both functions must be changed together, or the sampling test compares against the
    // wrong colours.
    const uint32_t a = argb >> 24;
    const uint32_t r = (argb >> 16) & 0xFF;
    const uint32_t g = (argb >> 8) & 0xFF;
    const uint32_t b = argb & 0xFF;
    switch (format) {
    case GFX_FORMAT_A8R8G8B8: return argb;
    case GFX_FORMAT_X8R8G8B8:
    case GFX_FORMAT_R8G8B8: return argb | 0xFF000000u;
    // Channels of different widths widen differently. Grey 0x80 comes back as 132 in red and blue
    // but 130 in green, which has 6 bits.
    case GFX_FORMAT_R5G6B5: return gfxArgb(255, expand(r >> 3, 5), expand(g >> 2, 6), expand(b >> 3, 5));
    case GFX_FORMAT_X1R5G5B5: return gfxArgb(255, expand(r >> 3, 5), expand(g >> 3, 5), expand(b >> 3, 5));
    case GFX_FORMAT_A1R5G5B5:
        return gfxArgb(a >= 128 ? 255 : 0, expand(r >> 3, 5), expand(g >> 3, 5), expand(b >> 3, 5));
    // Alpha 0xC0 keeps 12 of 15 and comes back as 204; grey 0x80 keeps 8 and comes back as 136.
    case GFX_FORMAT_A4R4G4B4: return gfxArgb(expand(a >> 4, 4), expand(r >> 4, 4), expand(g >> 4, 4), expand(b >> 4, 4));
    case GFX_FORMAT_A8: return gfxArgb(a, 0, 0, 0);
    case GFX_FORMAT_L8: return gfxArgb(255, r, r, r);
    default: return 0;
    }
}

// The four alphas differ and lie on both sides of the one-bit threshold, so a lost or swapped
// alpha shows. The grey has mid-range channels that narrow formats cannot hold exactly.
constexpr uint32_t QUADRANT_COLORS[4] = {0xFFFF0000, 0x8000FF00, 0x400000FF, 0xC0808080};

// Helpers for moving texels into a texture, onto the screen and back out. An ASSERT that fails
// inside one of them leaves only that helper; the calling test carries on with the failure
// recorded.
class GlTextureTest : public GlDeviceTest {
protected:
    // Quadrant centres on screen, in the order top left, top right, bottom left, bottom right.
    static constexpr int32_t PROBES[4][2] = {{160, 120}, {480, 120}, {160, 360}, {480, 360}};

    void drawTextured(GfxBaseTexture* texture)
    {
        ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET, 0xFF000000, 1.0f, 0), GFX_OK);
        ASSERT_EQ(device->setTexture(0, texture), GFX_OK);
        // White vertices leave the texture's colour unchanged when the two are multiplied, and the
        // quad fills the screen so that each probe hits its quadrant.
        drawQuad(-1, 1, 1, -1, 0.5f, 0xFFFFFFFF);
        // Unbound again, so the caller's texture can be locked or destroyed without being in use
        // by the device.
        ASSERT_EQ(device->setTexture(0, nullptr), GFX_OK);
    }

    // Writes `bytes` (rows of `pitch` bytes) into a locked level.
    static void fill(GfxTexture& texture, int32_t level, const std::string& bytes, int32_t rowBytes, int32_t rows)
    {
        GfxLockedRect locked;
        ASSERT_EQ(texture.lockRect(level, &locked, nullptr, 0), GFX_OK);
        // Copied row by row because the locked pitch may be larger than the packed rows of the
        // source. For DXT formats a row is a row of 4 by 4 blocks, so `rows` counts blocks, not
        // pixels.
        for (int32_t row = 0; row < rows; ++row) {
            std::memcpy(locked.bits + static_cast<size_t>(row) * static_cast<size_t>(locked.pitch),
                bytes.data() + static_cast<size_t>(row) * static_cast<size_t>(rowBytes), static_cast<size_t>(rowBytes));
        }
        ASSERT_EQ(texture.unlockRect(level), GFX_OK);
    }

    // Returns the rows packed together without padding, ready to compare with what fill() was
    // given. It uses EXPECT since gtest's ASSERT macros need a function returning void.
    static std::string readBack(GfxTexture& texture, int32_t level, int32_t rowBytes, int32_t rows)
    {
        GfxLockedRect locked;
        EXPECT_EQ(texture.lockRect(level, &locked, nullptr, GFX_LOCK_READONLY), GFX_OK);
        std::string bytes;
        // After a failed lock there may be no bits to read. EXPECT does not stop the function, so
        // the loop condition has to.
        for (int32_t row = 0; locked.bits && row < rows; ++row) {
            bytes.append(reinterpret_cast<const char*>(locked.bits) + static_cast<size_t>(row) * static_cast<size_t>(locked.pitch),
                static_cast<size_t>(rowBytes));
        }
        EXPECT_EQ(texture.unlockRect(level), GFX_OK);
        return bytes;
    }
};

TEST_F(GlTextureTest, EveryUncompressedFormatUploadsSamplesAndReadsBack)
{
    const GfxFormat formats[] = {GFX_FORMAT_A8R8G8B8, GFX_FORMAT_X8R8G8B8, GFX_FORMAT_R8G8B8, GFX_FORMAT_R5G6B5,
        GFX_FORMAT_X1R5G5B5, GFX_FORMAT_A1R5G5B5, GFX_FORMAT_A4R4G4B4, GFX_FORMAT_A8, GFX_FORMAT_L8};
    for (GfxFormat format : formats) {
        SCOPED_TRACE(gfxFormatInfo(format).name);
        std::string texels;
        for (int32_t y = 0; y < 8; ++y) {
            for (int32_t x = 0; x < 8; ++x) {
                // Integer division picks the quadrant: texel (5, 2) gives 0 * 2 + 1, the top right
                // one.
                texels += encode(format, QUADRANT_COLORS[(y / 4) * 2 + x / 4]);
            }
        }
        std::unique_ptr<GfxTexture> texture;
        ASSERT_EQ(device->createTexture(8, 8, 1, 0, format, GFX_POOL_MANAGED, &texture), GFX_OK);
        // Must equal the packed width of the rows built above, as fill() steps through `texels`
        // with it. For R5G6B5 that is 16 bytes.
        const int32_t rowBytes = gfxRowPitch(format, 8);
        fill(*texture, 0, texels, rowBytes, 8);
        drawTextured(texture.get());
        for (int32_t q = 0; q < 4; ++q) {
            // Texels are 80 by 60 pixels here, so the probes sit on texel corners. All neighbours
            // there belong to the same quadrant, so the choice of filter makes no difference.
            EXPECT_PRED_FORMAT2(colorNear, pixel(PROBES[q][0], PROBES[q][1]), sampled(format, QUADRANT_COLORS[q]))
                << "quadrant " << q;
        }
        // Byte for byte the data that was written: a format stored differently in GL must not show
        // its conversion to whoever locks the texture.
        EXPECT_EQ(readBack(*texture, 0, rowBytes, 8), texels);
    }
}

// The parameter says whether blocks are decoded on the CPU (true) or handed to the driver (false).
class GlCompressedTextureTest : public GlTextureTest, public testing::WithParamInterface<bool> {};

TEST_P(GlCompressedTextureTest, DxtBlocksFromADdsFileSampleAsDecoded)
{
    const bool decodeOnCpu = GetParam();
    if (decodeOnCpu) {
        // A device whose driver takes no DXT blocks: they are decoded here.
        quadBuffer.reset();
        declaration.reset();
        device.reset();
        system.reset();
        // A fresh context and system are made because the setting below belongs to the system. The
        // old device was released before its system.
        std::shared_ptr<GlContext> context = EglSurfacelessContext::create();
        ASSERT_NE(context, nullptr);
        std::unique_ptr<GlSystem> withoutDxt = GlSystem::create(context, GlSystem::headlessDisplays());
        ASSERT_NE(withoutDxt, nullptr);
        // Called before the device is created, so the device never exists with native block
        // uploads enabled.
        withoutDxt->disableCompressedUploads();
        system = std::move(withoutDxt);
        ASSERT_EQ(system->createDevice(0, GFX_DEVICE_HAL, 0, backBuffer(WIDTH, HEIGHT, GFX_FORMAT_A8R8G8B8), &device),
            GFX_OK);
        // The fixture's setup is repeated for the new device, as the draw helpers rely on these
        // members. The offsets have to match TestVertex: three floats of position end at 12, the
        // 4-byte colour ends at 16, then two floats follow.
        ASSERT_EQ(device->createVertexDeclaration({{0, 0, GFX_DECLTYPE_FLOAT3, 0, GFX_DECLUSAGE_POSITION, 0},
                                                      {0, 12, GFX_DECLTYPE_COLOR, 0, GFX_DECLUSAGE_COLOR, 0},
                                                      {0, 16, GFX_DECLTYPE_FLOAT2, 0, GFX_DECLUSAGE_TEXCOORD, 0}},
                      &declaration),
            GFX_OK);
        ASSERT_EQ(device->createVertexBuffer(4 * sizeof(TestVertex), GFX_USAGE_DYNAMIC, GFX_POOL_DEFAULT, &quadBuffer),
            GFX_OK);
        // Depth testing and lighting are turned off so that the quad's own colour and the texture
        // alone decide the pixel.
        ASSERT_EQ(device->setRenderState(GFX_RS_ZENABLE, GFX_ZB_FALSE), GFX_OK);
        ASSERT_EQ(device->setRenderState(GFX_RS_LIGHTING, 0), GFX_OK);
    }
    // Red and blue end points; quadrant q uses palette entry q in all its texels.
    const std::string colors = std::string("\x00\xF8\x1F\x00", 4);
    // Each texel's index takes two bits, so a byte of four equal indices is 0x00, 0x55, 0xAA or
    // 0xFF. The end points above need their explicit length, since a literal with embedded zero
    // bytes would otherwise be cut short.
    const char indexBytes[4] = {'\x00', '\x55', '\xAA', '\xFF'};
    const GfxFormat formats[] = {GFX_FORMAT_DXT1, GFX_FORMAT_DXT3, GFX_FORMAT_DXT5};
    for (GfxFormat format : formats) {
        SCOPED_TRACE(gfxFormatInfo(format).name);
        std::string payload;
        for (int32_t q = 0; q < 4; ++q) {
            // DXT3 stores 4 bits of alpha per texel, 8 bytes per block. A byte with two equal
            // halves gives all texels of the block the same alpha.
            if (format == GFX_FORMAT_DXT3) {
                payload += std::string(8, static_cast<char>(0x11 * (q * 4 + 3))); // 0x33, 0x77, 0xBB, 0xFF
            } else if (format == GFX_FORMAT_DXT5) {
                // Every texel of quadrant q > 0 takes alpha index 1 (0x10), of quadrant 0 index 0 (0xF0).
                payload += std::string("\xF0\x10", 2)
                    + (q == 0 ? std::string(6, '\0') : std::string("\x49\x92\x24\x49\x92\x24", 6));
            }
            // The colour half of the block: two end points, then one index byte per row of four
            // texels. For DXT1 these 8 bytes are the whole block; DXT3 and DXT5 have 8 alpha bytes
            // in front, added above. The four blocks follow each other row by row, so block q
            // covers quadrant q.
            payload += colors + std::string(4, indexBytes[q]);
        }
        // The payload takes the detour through a DDS file so that the level's offset and size come
        // from the parser and are tested along with the upload.
        const std::string file = writeDds({format, 8, 8, 1, false}, payload);
        GfxDdsImage image;
        const char* why = nullptr;
        ASSERT_TRUE(image.parse(reinterpret_cast<const uint8_t*>(file.data()), file.size(), &why)) << why;
        ASSERT_EQ(image.format, format);
        const GfxDdsLevel* level = image.find(0, 0);
        ASSERT_NE(level, nullptr);
        std::unique_ptr<GfxTexture> texture;
        ASSERT_EQ(device->createTexture(image.width, image.height, image.levels, 0, image.format, GFX_POOL_MANAGED,
                      &texture),
            GFX_OK);
        const std::string blocks = file.substr(level->offset, level->size);
        // Eight pixel rows are two rows of blocks. A row holds two blocks: 16 bytes for DXT1, 32
        // for the others.
        fill(*texture, 0, blocks, gfxRowPitch(format, 8), 2);
        drawTextured(texture.get());
        // The CPU decoder supplies the expected colours in both modes, so the driver's own
        // decoding has to agree with it within the tolerance.
        const std::vector<uint32_t> expected = gfxDecodeDxt(format,
            reinterpret_cast<const uint8_t*>(blocks.data()), 8, 8);
        for (int32_t q = 0; q < 4; ++q) {
            // Picks a texel inside block q of the 8 by 8 image. For q = 3 the index is (4 + 2) * 8
            // + 4 + 2 = 54, which is texel (6, 6).
            const uint32_t texel = expected[static_cast<size_t>(((q / 2) * 4 + 2) * 8 + (q % 2) * 4 + 2)];
            EXPECT_PRED_FORMAT2(colorNear, pixel(PROBES[q][0], PROBES[q][1]), texel) << "quadrant " << q;
        }
        // The original blocks must come back even when the device decoded them for the upload, so
        // they cannot be rebuilt from the decoded pixels.
        EXPECT_EQ(readBack(*texture, 0, gfxRowPitch(format, 8), 2), blocks);
    }
}

INSTANTIATE_TEST_SUITE_P(NativeAndDecoded, GlCompressedTextureTest, testing::Values(false, true));

// GL hands a deleted texture's name to the next texture made; the device must
// not take the new texture for the one it had bound.
TEST_F(GlTextureTest, ATextureMadeAfterTheBoundOneWasDestroyedIsSampled)
{
    const auto make = [this](uint32_t argb) {
        std::unique_ptr<GfxTexture> texture;
        EXPECT_EQ(device->createTexture(4, 4, 1, 0, GFX_FORMAT_A8R8G8B8, GFX_POOL_MANAGED, &texture), GFX_OK);
        std::string texels;
        for (int i = 0; i < 16; ++i)
            texels += encode(GFX_FORMAT_A8R8G8B8, argb);
        fill(*texture, 0, texels, 16, 4);
        return texture;
    };
    // The first texture is drawn once so that the device really has it bound in GL, and is then
    // destroyed without being unbound.
    std::unique_ptr<GfxTexture> first = make(0xFFFF0000);
    ASSERT_EQ(device->setTexture(0, first.get()), GFX_OK);
    drawQuad(-1, 1, 1, -1, 0.5f, 0xFFFFFFFF);
    EXPECT_PRED_FORMAT2(colorNear, pixel(160, 120), 0xFFFF0000u);
    first.reset();

    std::unique_ptr<GfxTexture> second = make(0xFF00FF00);
    ASSERT_EQ(device->setTexture(0, second.get()), GFX_OK);
    // Wipes the red of the first draw; green below can then only come from the second texture.
    ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET, 0xFF000000, 1.0f, 0), GFX_OK);
    drawQuad(-1, 1, 1, -1, 0.5f, 0xFFFFFFFF);
    EXPECT_PRED_FORMAT2(colorNear, pixel(160, 120), 0xFF00FF00u);
}

// Draw after draw, each changing one thing from the draw before (or
// nothing): the units and samplers kept from the last draw never hide a
// change of texture or of filtering.
TEST_F(GlTextureTest, ConsecutiveDrawsSampleEachChangeOfTextureAndFilter)
{
    const auto make = [this](uint32_t left, uint32_t right) {
        std::unique_ptr<GfxTexture> texture;
        EXPECT_EQ(device->createTexture(2, 1, 1, 0, GFX_FORMAT_A8R8G8B8, GFX_POOL_MANAGED, &texture), GFX_OK);
        fill(*texture, 0, encode(GFX_FORMAT_A8R8G8B8, left) + encode(GFX_FORMAT_A8R8G8B8, right), 8, 1);
        return texture;
    };
    const std::unique_ptr<GfxTexture> redGreen = make(0xFFFF0000, 0xFF00FF00);
    const std::unique_ptr<GfxTexture> blueWhite = make(0xFF0000FF, 0xFFFFFFFF);
    // One draw and what it changes. The texture pointer is borrowed from the two textures above,
    // which must outlive the table.
    struct Step {
        const char* what;
        GfxTexture* texture; // null: the unit keeps what it has
        uint32_t magFilter;  // 0: the filter stays
        uint32_t leftCentre; // the left texel's centre
        bool blended;        // just left of the texels' border: both texels mixed, or the left alone
    };
    // The order matters, as each row is judged against the state left by the one before. Textures
    // change under both filters, and the filter changes while the texture stays.
    const Step steps[] = {
        {"the first texture", redGreen.get(), GFX_TEXF_POINT, 0xFFFF0000, false},
        {"nothing changed", nullptr, 0, 0xFFFF0000, false},
        {"another texture", blueWhite.get(), 0, 0xFF0000FF, false},
        {"linear filtering on it", nullptr, GFX_TEXF_LINEAR, 0xFF0000FF, true},
        {"the first texture again, still linear", redGreen.get(), 0, 0xFFFF0000, true},
        {"point filtering again", nullptr, GFX_TEXF_POINT, 0xFFFF0000, false},
    };
    // Each step draws into a band of its own and the pixels are read at the
    // end: a read-back makes and drops a surface, which would unsettle the
    // units between the draws.
    constexpr int32_t STEPS = static_cast<int32_t>(std::size(steps));
    // The top edge of a band in the viewport's 1 to -1. With six steps band 1 starts at 1 - 2 / 6
    // = 0.667, and the value for band 6 is -1, the bottom edge of the last band.
    const auto bandTop = [](int32_t band) { return 1.0f - 2.0f * static_cast<float>(band) / STEPS; };
    ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET, 0xFF000000, 1.0f, 0), GFX_OK);
    // Two texels across the whole width are magnified, so only the magnification filter set by the
    // steps shows in the result.
    ASSERT_EQ(device->setSamplerState(0, GFX_SAMP_MINFILTER, GFX_TEXF_POINT), GFX_OK);
    for (int32_t band = 0; band < STEPS; ++band) {
        const Step& step = steps[band];
        // Null and 0 skip the call altogether. Setting the same value again would not test that
        // the kept state is still right.
        if (step.texture) {
            ASSERT_EQ(device->setTexture(0, step.texture), GFX_OK);
        }
        if (step.magFilter != 0) {
            ASSERT_EQ(device->setSamplerState(0, GFX_SAMP_MAGFILTER, step.magFilter), GFX_OK);
        }
        drawQuad(-1, bandTop(band), 1, bandTop(band + 1), 0.5f, 0xFFFFFFFF);
    }
    for (int32_t band = 0; band < STEPS; ++band) {
        const Step& step = steps[band];
        SCOPED_TRACE(step.what);
        // The middle row of the band: with 480 rows and six bands, 40 for band 0 and 120 for band
        // 1.
        const int32_t y = (2 * band + 1) * HEIGHT / (2 * STEPS);
        // A quarter of the width is exactly the left texel's centre, where linear filtering also
        // gives that texel unmixed.
        EXPECT_PRED_FORMAT2(rgbNear, pixel(WIDTH / 4, y), step.leftCentre);
        // Column 318 of 640 lies at 0.994 texels, or 0.494 past the left centre. Linear filtering
        // gives the right texel that weight; point filtering still picks the left one.
        const uint32_t border = pixel(WIDTH / 2 - 2, y);
        if (step.blended) {
            // Nearly half of the right texel: the green (or red) channel
            // the left texel lacks is well inside (0x40, 0xC0).
            const uint32_t lacking = step.leftCentre == 0xFFFF0000 ? (border >> 8) & 0xFF : (border >> 16) & 0xFF;
            // A weight of 0.494 gives about 0x7E. The wide bounds leave room for the limited
            // precision of GL filtering, yet exclude both unmixed texels.
            EXPECT_GT(lacking, 0x40u) << std::hex << border;
            EXPECT_LT(lacking, 0xC0u) << std::hex << border;
        } else {
            EXPECT_PRED_FORMAT2(rgbNear, border, step.leftCentre);
        }
    }
    // The textures are locals, so the last one is unbound before it is destroyed.
    ASSERT_EQ(device->setTexture(0, nullptr), GFX_OK);
}

TEST_F(GlTextureTest, MipLevelsAreSampledByDistance)
{
    std::unique_ptr<GfxTexture> texture;
    ASSERT_EQ(device->createTexture(8, 8, 0, 0, GFX_FORMAT_A8R8G8B8, GFX_POOL_MANAGED, &texture), GFX_OK);
    // Asking for 0 levels gives the full chain down to one texel: 8, 4, 2, 1.
    ASSERT_EQ(texture->levelCount(), 4);
    const uint32_t levelColors[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
    for (int32_t level = 0; level < 4; ++level) {
        const int32_t side = gfxMipSize(8, level);
        std::string texels;
        for (int32_t i = 0; i < side * side; ++i) {
            texels += encode(GFX_FORMAT_A8R8G8B8, levelColors[level]);
        }
        fill(*texture, level, texels, side * 4, side);
    }
    // Point filtering between levels picks a single level, so the expected colours are pure and
    // not a blend of two.
    ASSERT_EQ(device->setSamplerState(0, GFX_SAMP_MIPFILTER, GFX_TEXF_POINT), GFX_OK);
    ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET, 0xFF000000, 1.0f, 0), GFX_OK);
    ASSERT_EQ(device->setTexture(0, texture.get()), GFX_OK);
    // The viewport's 2 units span 640 by 480 pixels, so n pixels are n / 320 across and n / 240
    // down.
    drawQuad(-1, 1, -1 + 8.0f / 320, 1 - 8.0f / 240, 0.5f, 0xFFFFFFFF); // 8 texels on 8 pixels: level 0
    const float x0 = -0.5f;
    // The level is the base 2 logarithm of texels per pixel: 8 / 4 = 2 gives level 1, and 8 / 1 in
    // the next draw gives level 3.
    drawQuad(x0, 1, x0 + 4.0f / 320, 1 - 4.0f / 240, 0.5f, 0xFFFFFFFF); // 8 texels on 4 pixels: level 1
    drawQuad(0.5f, 1, 0.5f + 1.0f / 320, 1 - 1.0f / 240, 0.5f, 0xFFFFFFFF); // on 1 pixel: level 3
    EXPECT_PRED_FORMAT2(colorNear, pixel(3, 3), levelColors[0]);
    // The second quad begins at x = -0.5, which is column 160, and the third at 0.5, which is
    // column 480. Each probe must stay inside its tiny quad.
    EXPECT_PRED_FORMAT2(colorNear, pixel(161, 1), levelColors[1]);
    EXPECT_PRED_FORMAT2(colorNear, pixel(480, 0), levelColors[3]);
}

// Triangles seen almost edge-on, each a sliver of a fortieth of a pixel
// across a row of pixel centres, with the most anisotropy a sampler can ask
// for. Mesa's llvmpipe takes a second to minutes per lookup of such a sliver
// in its anisotropic filter (and never ends at narrower ones); the device
// offers that filter only where its work is bounded. A renderer that got it
// back unbounded shows here as a suite that does not end.
TEST_F(GlTextureTest, SliversSampledWithTheMostAnisotropyAreDrawn)
{
    // Each texel of each level has this one colour, so any filter that works gives it, however
    // large its footprint.
    constexpr uint32_t COLOUR = 0xFF40C080;
    std::unique_ptr<GfxTexture> texture;
    ASSERT_EQ(device->createTexture(256, 64, 0, 0, GFX_FORMAT_A8R8G8B8, GFX_POOL_MANAGED, &texture), GFX_OK);
    // The longer side decides: 256 halves eight times to reach 1. The height is down to 1 at level
    // 6 and stays there.
    ASSERT_EQ(texture->levelCount(), 9);
    for (int32_t level = 0; level < texture->levelCount(); ++level) {
        const int32_t width = gfxMipSize(256, level);
        const int32_t height = gfxMipSize(64, level);
        std::string texels;
        for (int32_t i = 0; i < width * height; ++i) {
            texels += encode(GFX_FORMAT_A8R8G8B8, COLOUR);
        }
        fill(*texture, level, texels, width * 4, height);
    }
    ASSERT_EQ(device->setTexture(0, texture.get()), GFX_OK);
    // The device accepts the request even where its caps do not offer the filter; the draw has to
    // finish either way.
    ASSERT_EQ(device->setSamplerState(0, GFX_SAMP_MINFILTER, GFX_TEXF_ANISOTROPIC), GFX_OK);
    ASSERT_EQ(device->setSamplerState(0, GFX_SAMP_MAGFILTER, GFX_TEXF_ANISOTROPIC), GFX_OK);
    ASSERT_EQ(device->setSamplerState(0, GFX_SAMP_MIPFILTER, GFX_TEXF_LINEAR), GFX_OK);
    ASSERT_EQ(device->setSamplerState(0, GFX_SAMP_MAXANISOTROPY, 16), GFX_OK);
    // With culling off the slivers are drawn whichever way their corners run.
    ASSERT_EQ(device->setRenderState(GFX_RS_CULLMODE, GFX_CULL_NONE), GFX_OK);
    ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET, 0xFF000000, 1.0f, 0), GFX_OK);
    // Half of 480 rows per unit makes this 1e-4 * 240 = 0.024 pixels.
    constexpr float THICKNESS = 1e-4f; // of the sliver, in the viewport's -1..1
    // Several rows, because rounding of the corner positions may make a sliver this thin miss its
    // pixel centres. One hit among them is enough.
    const int32_t rows[] = {100, 141, 187, 230, 262, 305, 351, 398};
    for (const int32_t row : rows) {
        // Pixel centres sit on whole screen coordinates.
        const float centre = 1.0f - 2.0f * static_cast<float>(row) / HEIGHT;
        // A wide edge above the row's centre line and a corner below it, with the whole texture
        // stretched over both. The 64 texels of height are squeezed into 0.024 pixels, some 2700
        // texels per pixel, against less than one across. That ratio is what burdens an
        // anisotropic filter.
        const TestVertex sliver[] = {
            {-0.9f, centre + THICKNESS / 2, 0.5f, 0xFFFFFFFF, 0.0f, 0.0f},
            {0.9f, centre + THICKNESS / 2, 0.5f, 0xFFFFFFFF, 1.0f, 0.0f},
            {0.0f, centre - THICKNESS / 2, 0.5f, 0xFFFFFFFF, 0.0f, 1.0f},
        };
        drawVertices(sliver, 3, GFX_PRIMITIVE_TRIANGLELIST, 1);
    }
    int32_t drawnRows = 0;
    for (const int32_t row : rows) {
        // The lower corner is at x = 0, the middle column, and the triangle thins out towards both
        // ends.
        for (int32_t x = WIDTH / 2 - 2; x <= WIDTH / 2 + 2; ++x) { // the sliver's thickest part
            if (pixel(x, row) != 0xFF000000u) {
                EXPECT_PRED_FORMAT2(colorNear, pixel(x, row), COLOUR) << x << "," << row;
                ++drawnRows;
                // One hit per row suffices, so drawnRows counts rows and not pixels.
                break;
            }
        }
    }
    // Without this the test would pass with nothing drawn and so nothing sampled.
    EXPECT_GT(drawnRows, 0) << "no sliver covered a pixel centre";
}

TEST_F(GlTextureTest, CubeFacesKeepTheirOwnPixels)
{
    std::unique_ptr<GfxCubeTexture> cube;
    ASSERT_EQ(device->createCubeTexture(4, 2, 0, GFX_FORMAT_A8R8G8B8, GFX_POOL_MANAGED, &cube), GFX_OK);
    for (int32_t face = 0; face < 6; ++face) {
        for (int32_t level = 0; level < 2; ++level) {
            GfxLockedRect locked;
            ASSERT_EQ(cube->lockRect(static_cast<GfxCubeFace>(face), level, &locked, nullptr, 0), GFX_OK);
            const int32_t side = gfxMipSize(4, level);
            for (int32_t y = 0; y < side; ++y) {
                for (int32_t x = 0; x < side; ++x) {
                    // Each texel names its own place: face 2, level 1, texel (1, 1) is 0xFF020105.
                    // Everything is written before anything is read, so faces or levels sharing
                    // storage would show the value written last.
                    const uint32_t value = 0xFF000000u | static_cast<uint32_t>(face << 16 | level << 8 | (y * 4 + x));
                    std::memcpy(locked.bits + y * locked.pitch + x * 4, &value, 4);
                }
            }
            ASSERT_EQ(cube->unlockRect(static_cast<GfxCubeFace>(face), level), GFX_OK);
        }
    }
    for (int32_t face = 0; face < 6; ++face) {
        for (int32_t level = 0; level < 2; ++level) {
            GfxLockedRect locked;
            ASSERT_EQ(cube->lockRect(static_cast<GfxCubeFace>(face), level, &locked, nullptr, GFX_LOCK_READONLY),
                GFX_OK);
            uint32_t last = 0;
            const int32_t side = gfxMipSize(4, level);
            std::memcpy(&last, locked.bits + (side - 1) * locked.pitch + (side - 1) * 4, 4);
            // The last texel is the one most easily lost to a wrong pitch or size. Its number
            // (side - 1) * 4 + (side - 1) is 15 on level 0 and 5 on level 1.
            EXPECT_EQ(last, 0xFF000000u | static_cast<uint32_t>(face << 16 | level << 8 | ((side - 1) * 5)))
                << face << "/" << level;
            ASSERT_EQ(cube->unlockRect(static_cast<GfxCubeFace>(face), level), GFX_OK);
        }
    }
    // Faces run from 0 to 5; one past the end gives null.
    EXPECT_EQ(cube->cubeMapSurface(static_cast<GfxCubeFace>(6), 0), nullptr);
}

TEST_F(GlTextureTest, DynamicTexturesTakeDiscardedAndPartialLocks)
{
    std::unique_ptr<GfxTexture> texture;
    ASSERT_EQ(device->createTexture(8, 8, 1, GFX_USAGE_DYNAMIC, GFX_FORMAT_X8R8G8B8, GFX_POOL_DEFAULT, &texture),
        GFX_OK);
    GfxLockedRect locked;
    // Discarding gives up the old contents, so the loop has to write all 64 texels.
    ASSERT_EQ(texture->lockRect(0, &locked, nullptr, GFX_LOCK_DISCARD), GFX_OK);
    for (int32_t y = 0; y < 8; ++y) {
        for (int32_t x = 0; x < 8; ++x) {
            const uint32_t red = 0xFFFF0000;
            std::memcpy(locked.bits + y * locked.pitch + x * 4, &red, 4);
        }
    }
    ASSERT_EQ(texture->unlockRect(0), GFX_OK);
    const GfxRect corner {0, 0, 4, 4};
    // Without the discard flag, as the red outside the rectangle has to be kept. Only the top left
    // 4 by 4 texels are replaced.
    ASSERT_EQ(texture->lockRect(0, &locked, &corner, 0), GFX_OK);
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            const uint32_t blue = 0xFF0000FF;
            std::memcpy(locked.bits + y * locked.pitch + x * 4, &blue, 4);
        }
    }
    ASSERT_EQ(texture->unlockRect(0), GFX_OK);
    drawTextured(texture.get());
    // Blue where the partial lock wrote, red in the quadrants beside and diagonally across from
    // it. An upload with the wrong extent or row length would spill over.
    EXPECT_PRED_FORMAT2(colorNear, pixel(PROBES[0][0], PROBES[0][1]), 0xFF0000FFu);
    EXPECT_PRED_FORMAT2(colorNear, pixel(PROBES[1][0], PROBES[1][1]), 0xFFFF0000u);
    EXPECT_PRED_FORMAT2(colorNear, pixel(PROBES[3][0], PROBES[3][1]), 0xFFFF0000u);
    EXPECT_EQ(texture->lockRect(0, &locked, nullptr, 0), GFX_OK);
    GfxLockedRect second;
    // A level takes one lock at a time. The refused second attempt leaves the first in force, so
    // the unlock after it still succeeds.
    EXPECT_EQ(texture->lockRect(0, &second, nullptr, 0), GFX_ERR_INVALID_CALL);
    EXPECT_EQ(texture->unlockRect(0), GFX_OK);
}

} // namespace
} // namespace kv::test
