// Reading the PNG mask of a compressed texture pixel by pixel: values by the
// mask's pixel size, the canvas edges, NaN positions and the clamped 3 x 3
// neighbourhood.
#include "render/resource/texture/DXCompressedPackedTextureHandler.h"

#include "render/resource/texture/TextureHandlerFixture.h"
#include "support/ImageSamples.h"

#include <cmath>
#include <limits>

namespace kv {
namespace {

// A grey 4 x 3 mask whose pixel (x, y) holds 10 * y + x.
std::string greyMask()
{
    // Colour type 0 is PNG greyscale, one byte per pixel here, with the rows stored from top to
    // bottom. Each value shows its own position: 23 can only be column 3 of row 2, so a swapped x
    // and y is noticed.
    test::PngSample sample;
    sample.width = 4;
    sample.height = 3;
    sample.colourType = 0;
    for (uint8_t y = 0; y < 3; ++y)
        for (uint8_t x = 0; x < 4; ++x)
            sample.rows.push_back(static_cast<uint8_t>(10 * y + x));
    return test::pngFile(sample);
}

// The decoder widens grey to three equal bytes, which read as one number.
constexpr int32_t grey(int32_t value)
{
    // The multiplication copies the byte into three places: 23 is 0x17 and becomes 0x171717.
    return value * 0x010101;
}

class MaskReadsTest : public test::TextureHandlerFixture {
protected:
    // The body runs after the handler member has been constructed, so the mask isn't there yet
    // when the handler is made. This works because the handler opens the file when a pixel is
    // first read.
    MaskReadsTest() { files.put("walk.png", greyMask()); }

    DXCompressedPackedTextureHandler handler{environment, "walk"};
};

TEST_F(MaskReadsTest, PixelsInsideTheCanvas)
{
    // Normalized positions are multiplied by the canvas size and then truncated as well: 0.99 * 4
    // is 3.96 and reads column 3.
    const struct {
        float x;
        float y;
        bool normalized;
        int32_t value;
    } cases[] = {
        {0.0f, 0.0f, false, 0},
        {3.9f, 2.9f, false, 23}, // truncated, not rounded
        {1.0f, 2.0f, false, 21},
        {0.5f, 0.5f, true, 12},  // (2, 1.5) in pixels
        {0.99f, 0.0f, true, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(handler.getPixel(c.x, c.y, c.normalized), grey(c.value)) << c.x << "," << c.y;
    EXPECT_NE(handler.maskImage(), nullptr);
    EXPECT_EQ(handler.texture(), nullptr); // reading the mask makes no texture
}

TEST_F(MaskReadsTest, PositionsOffTheCanvasAreRefused)
{
    // The range is tested before truncation: -0.5 would become column 0, and the message does
    // print 0, yet the read is refused. A normalized 1.0 is already one past the edge, since 1.0 *
    // 3 is row 3 of a mask with rows 0 to 2.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float x;
        float y;
        bool normalized;
        const char* message;
    } cases[] = {
        {4.0f, 0.0f, false, "Can't get texture [walk] pixel (4,0): out of canvas [4x3]"},
        {0.0f, 3.0f, false, "Can't get texture [walk] pixel (0,3): out of canvas [4x3]"},
        {-0.5f, 1.0f, false, "Can't get texture [walk] pixel (0,1): out of canvas [4x3]"},
        {0.5f, 1.0f, true, "Can't get texture [walk] pixel (2,3): out of canvas [4x3]"},
        {nan, 1.0f, false, "Can't get texture [walk] pixel (0,1): out of canvas [4x3]"},
        {1.0f, nan, true, "Can't get texture [walk] pixel (4,0): out of canvas [4x3]"},
    };
    for (const auto& c : cases) {
        // The failure value -1 can't be mistaken for a pixel, because three packed bytes are never
        // negative.
        EXPECT_EQ(handler.getPixel(c.x, c.y, c.normalized), -1) << c.message;
        EXPECT_EQ(log->lastText(), c.message);
    }
    std::array<std::array<int32_t, 3>, 3> out{};
    // The neighbourhood read clamps positions that leave the canvas, but a NaN has no nearest
    // pixel, so it is refused like a single read.
    EXPECT_FALSE(handler.getPixels3x3(out, nan, 0.0f, 1.0f, 1.0f, false));
    EXPECT_EQ(log->lastText(), "Can't get texture [walk] pixel3x3 (0,0): out of canvas [4x3]");
}

TEST_F(MaskReadsTest, TheNeighbourhoodIsRoundedAndClamped)
{
    std::array<std::array<int32_t, 3>, 3> out{};
    // The centre is the last pixel and the steps are one pixel. Columns 2, 3 and 4 clamp to 2, 3
    // and 3, and rows 1, 2 and 3 to 1, 2 and 2, so the edge values repeat. The outer index of the
    // result is the row.
    ASSERT_TRUE(handler.getPixels3x3(out, 3.0f, 2.0f, 1.0f, 1.0f, false));
    const std::array<std::array<int32_t, 3>, 3> lastPixel = {
        {{grey(12), grey(13), grey(13)}, {grey(22), grey(23), grey(23)}, {grey(22), grey(23), grey(23)}}};
    EXPECT_EQ(out, lastPixel);
    ASSERT_TRUE(handler.getPixels3x3(out, 1.2f, 1.0f, 0.6f, 1.0f, false));
    // Columns at 0.6, 1.2 and 1.8 round to 1, 1 and 2.
    const std::array<std::array<int32_t, 3>, 3> rounded = {
        {{grey(1), grey(1), grey(2)}, {grey(11), grey(11), grey(12)}, {grey(21), grey(21), grey(22)}}};
    EXPECT_EQ(out, rounded);
}

TEST_F(MaskReadsTest, AMissingOrDamagedMaskReadsNothing)
{
    DXCompressedPackedTextureHandler missing(environment, "nowhere");
    EXPECT_EQ(missing.getPixel(0.0f, 0.0f, false), -1);
    EXPECT_EQ(log->lastText(), "Missed mask image texture [nowhere.png]");
    // The PNG signature and header chunk take 8 + 25 = 33 bytes, so a cut at 40 keeps the image
    // size readable but loses the pixels. The file exists, and the message therefore differs from
    // the one for a missing mask.
    files.put("broken.png", greyMask().substr(0, 40));
    DXCompressedPackedTextureHandler broken(environment, "broken");
    std::array<std::array<int32_t, 3>, 3> out{};
    EXPECT_FALSE(broken.getPixels3x3(out, 0.0f, 0.0f, 1.0f, 1.0f, false));
    EXPECT_EQ(log->lastText(), "Can't load mask image alpha channel data from file broken.png");
}

} // namespace
} // namespace kv
