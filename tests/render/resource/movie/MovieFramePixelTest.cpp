// A decoded movie frame drawn by OpenGL on Mesa's software rasterizer: the
// frame written into a texture's level 0 through the lock shows its colour
// on screen.
#include "core/stream/MemoryStream.h"
#include "kvmovie/MovieWriter.h"
#include "render/resource/movie/TheoraDecoder.h"
#include "support/GlTestDevice.h"

namespace kv::test {
namespace {

using namespace platform;

using MovieFramePixelTest = GlDeviceTest;

// Takes one frame the whole way from encoded bytes to the screen, then compares the drawn pixel
// with the decoder's own buffer, so that loss in the encoding doesn't count as a drawing error.
TEST_F(MovieFramePixelTest, AFrameWrittenThroughTheLockIsDrawnInItsColour)
{
    ASSERT_TRUE(device);
    const std::vector<YuvColour>& colours = fixtureColours();
    const std::vector<uint8_t> movie = encodeTheora(flatClip(32, 16, colours, 5));
    MemoryStream stream;
    // Writing leaves the position at the end, so the stream is set back to 0 before the headers
    // are read.
    ASSERT_EQ(stream.write(movie.data(), static_cast<int32_t>(movie.size())), static_cast<int32_t>(movie.size()));
    (void)stream.setPosition(0);
    TheoraDecoder decoder;
    ASSERT_TRUE(decoder.readHeaders(stream));
    // The third frame: red.
    for (int i = 0; i < 3; ++i)
        decoder.decodeNextFrame();

    std::unique_ptr<GfxTexture> texture;
    ASSERT_EQ(device->createTexture(32, 16, 1, 0, GFX_FORMAT_X8R8G8B8, GFX_POOL_MANAGED, &texture), GFX_OK);
    GfxLockedRect locked;
    ASSERT_EQ(texture->lockRect(0, &locked, nullptr, 0), GFX_OK);
    // Rows are written by the locked pitch, which may be more than the 32 * 4 = 128 bytes of a
    // row.
    decoder.outputFrame(locked.bits, static_cast<size_t>(locked.pitch), 16);
    ASSERT_EQ(texture->unlockRect(0), GFX_OK);

    ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET, 0xFF000000, 1.0f, 0), GFX_OK);
    ASSERT_EQ(device->setTexture(0, texture.get()), GFX_OK);
    drawQuad(-1, 1, 1, -1, 0.5f, 0xFFFFFFFF);
    ASSERT_EQ(device->setTexture(0, nullptr), GFX_OK);

    const std::vector<uint8_t>& frame = decoder.frameBuffer();
    // Row 8, column 16, four bytes a pixel: byte 1088, the middle of the 32 x 16 frame.
    const size_t middle = (8 * 32 + 16) * 4;
    // The buffer holds B, G, R in that order; they are packed as ARGB with full alpha.
    const uint32_t decoded = 0xFF000000u | (static_cast<uint32_t>(frame[middle + 2]) << 16) |
                             (static_cast<uint32_t>(frame[middle + 1]) << 8) | frame[middle];
    // Without this check a black frame drawn as black would pass.
    EXPECT_GT(frame[middle + 2], 200) << "the frame is red";
    EXPECT_PRED_FORMAT2(rgbNear, pixel(WIDTH / 2, HEIGHT / 2), decoded);
}

} // namespace
} // namespace kv::test
