// The texture preview's copies of the preview shape drawn by OpenGL on
// Mesa's software rasterizer, without a window: each copy shows its texture,
// found in the game's packages through the texture manager and bound on
// stage 0, and the animated one steps a frame a second.
#include "core/image/ImageFile.h"
#include "kvimage/ImageWriter.h"
#include "kvimage/TextureFixtures.h"
#include "platform/gfx/GfxBackends.h"
#include "render/device/DeviceFixture.h"
#include "render/frame/MeshChunkPreview.h"
#include "render/frame/TexturePreview.h"
#include "render/device/mesh/BufferDevice.h"
#include "support/GlTestDevice.h"
#include "support/PackageGame.h"
#include "support/SampleData.h"
#include "support/ScopedEnvironment.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>


namespace kv {
namespace {

using namespace platform;

// An opaque alpha as a PNG: the colour channels are not read.
std::string opaquePng()
{
    // Black under full alpha, so a preview that did take its colour from this PNG would show black
    // where the test expects white (copy 2).
    ImageBuffer picture = solidPicture(16, 16, 0xFF000000);
    return encodedPicture(picture, IMAGE_FORMAT_PNG);
}

TEST(TexturePreviewPixels, EachCopyShowsItsTextureAndTheAnimationStepsEverySecond)
{
    // Mesa reads these variables when the driver starts, so they must be set before
    // openHeadlessGfx() runs in video.start() below.
    test::ScopedEnvironment environment;
    environment.set("LIBGL_ALWAYS_SOFTWARE", "1").set("LP_NUM_THREADS", "2");
    test::PackageGame game("[data#.pak]\ntex.dds >> textures\ntex.jpg >> textures\ntex.png >> textures\n");
    const uint32_t red = 0xFFE02020;
    const uint32_t blue = 0xFF2040E0;
    ImageBuffer redPicture = solidPicture(16, 16, red);
    game.loose("textures/preview_dds.dds", ddsPicture(redPicture, true));
    // The JPEG carries no alpha of its own, so the PNG stored under the same base name goes with
    // it.
    ImageBuffer greenPicture = solidPicture(16, 16, 0xFF20C040);
    game.loose("textures/preview_photo.jpg", encodedPicture(greenPicture, IMAGE_FORMAT_JPEG));
    game.loose("textures/preview_photo.png", opaquePng());
    game.loose("textures/preview_alpha.png", opaquePng());
    // The two frames differ only in the four-digit number at the end of the name and in colour, so
    // the colour on screen tells which frame is showing.
    game.loose("textures/preview_frames0000.dds", ddsPicture(redPicture, false));
    ImageBuffer bluePicture = solidPicture(16, 16, blue);
    game.loose("textures/preview_frames0001.dds", ddsPicture(bluePicture, false));
    // Building comes after the last loose file, and before the host's database is initialized from
    // the game's directories.
    ASSERT_TRUE(game.build());

    test::FakeRenderHost host;
    host.paths.initialize({game.bin() + "/quorel", game.dir.file("share"), false});
    ASSERT_TRUE(host.database.initialize());
    host.files["mesh/preview_dc.kvms"] = test::sampleMeshChunk("preview_dc");
    VideoCore video;
    // The two cores refer to each other: the render core takes the video core here, and connect()
    // then hands the render core back to it.
    RenderCore render(video, host, host.resources);
    video.connect(host, render);
    const VideoHostFacts facts{PROCESSOR_ARCHITECTURE_AMD64, 1, GfxDisplayMode{1920, 1080, 60, GFX_FORMAT_X8R8G8B8},
                               1920, 1080};
    video.start(facts, [] { return openHeadlessGfx(); });
    // centre() below uses half of this size, 200 by 150, so the two must change together.
    video.currentSettings() = test::DeviceFixture::windowed(400, 300);
    ASSERT_TRUE(video.initialize()) << game.log->lastText();
    ASSERT_TRUE(render.initialize()) << game.log->lastText();
    ASSERT_TRUE(render.allocate_device()) << game.log->lastText();
    MeshChunkPreview shapes;
    ASSERT_TRUE(shapes.load(host));
    // The shapes need the video device's buffers and the preview needs the render core's textures,
    // so both wait until the device is up.
    ASSERT_TRUE(shapes.allocate(bufferDeviceOf(video.device())));
    TexturePreview preview;
    ASSERT_TRUE(preview.allocate(render.textures()));

    // The centre of copy `index`: two rows of five across the view.
    const auto centre = [](int32_t index) {
        // The view runs from -1 to 1 with y upwards, while pixels count down from the top. Copy 9
        // is column 4 of the lower row: x 0.8 and y -0.7 land near pixel (360, 255).
        const float x = -0.8f + 0.4f * static_cast<float>(index % 5);
        const float y = index < 5 ? 0.7f : -0.7f;
        return std::pair<int32_t, int32_t> {static_cast<int32_t>((x + 1.0f) * 200.0f),
            static_cast<int32_t>((1.0f - y) * 150.0f)};
    };
    struct Copy {
        int32_t index;
        uint32_t color;
        int32_t tolerance;
        const char* what;
    };
    // Colours are ARGB. The JPEG gets a wider tolerance because its compression shifts the
    // colours; the others allow only for rounding.
    const Copy copies[] = {
        {0, red, 2, "the DDS"},
        {1, 0xFF20C040, 8, "the JPEG (lossy) with its PNG alpha"},
        {2, 0xFFFFFFFF, 2, "the PNG alone: white"},
        {3, red, 2, "frame 0 of the animation"},
        {9, 0xFF808080, 2, "the white map's neutral grey"},
    };
    // Both times lie in the middle of a second, well away from the frame change at 1.0.
    for (double seconds : {0.5, 1.5}) {
        ASSERT_TRUE(video.device().beginScene());
        ASSERT_TRUE(preview.draw(render, shapes, seconds));
        ASSERT_TRUE(video.device().suspendScene());
        GfxDevice& gfx = *video.device().gfxDevice();
        for (const Copy& copy : copies) {
            SCOPED_TRACE(std::string(copy.what) + " at " + std::to_string(seconds));
            // Only copy 3 changes: at 1.5 seconds it shows frame 1, blue, while copy 0 with the
            // same red must stay red.
            const uint32_t expected = copy.index == 3 && seconds > 1.0 ? blue : copy.color;
            const auto [x, y] = centre(copy.index);
            const uint32_t actual = test::readPixel(gfx, gfx.backBuffer(), x, y);
            // Blue, green and red are compared apart, as a difference between whole colours would
            // weigh the channels unequally. Alpha is left out.
            for (int32_t shift : {0, 8, 16}) {
                const auto channel = [shift](uint32_t color) { return static_cast<int32_t>((color >> shift) & 0xFF); };
                EXPECT_NEAR(channel(actual), channel(expected), copy.tolerance) << std::hex << actual;
            }
        }
        ASSERT_TRUE(video.device().endScene());
    }
    // Released by hand while the device still exists, with the users of the render core before the
    // core itself.
    preview.release();
    shapes.release();
    render.release();
}

} // namespace
} // namespace kv
