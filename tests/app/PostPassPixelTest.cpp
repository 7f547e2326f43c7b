// The post-processing passes drawn by OpenGL on Mesa's software rasterizer
// with the default shader package: the game's view is painted into the back
// buffer with cleared rectangles, copied into the first target and passed on;
// the targets are read back. A one-texel line blurs into the kernel's
// profile, the bright pass keeps what passes its threshold, and a portrait
// window's letter box stays out of the copy.
#include "platform/gfx/GfxBackends.h"
#include "core/log/Logger.h"
#include "app/HeadlessRender.h"
#include "render/device/DeviceFixture.h"
#include "render/device/ViewportFit.h"
#include "render/resource/shader/ShaderCore.h"
#include "render/pass/target/ProcRenderTargets.h"
#include "render/pass/target/RenderTextures.h"
#include "support/GlTestDevice.h"
#include "support/ScopedEnvironment.h"
#include "ui/StillFrameCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace kv {
namespace {

using namespace platform;

constexpr uint32_t BLACK = 0xFF000000;
constexpr uint32_t WHITE = 0xFFFFFFFF;

// A render core with the game's 2D layer and the shader package over the
// headless GL device, its targets made for bloom and depth of field.
struct PostPasses {
    ScopedLogger log;
    test::ScopedEnvironment environment;
    test::FakeRenderHost host;
    VideoCore video;
    std::unique_ptr<RenderCore> render;

    bool start(int32_t width, int32_t height)
    {
        environment.set("LIBGL_ALWAYS_SOFTWARE", "1").set("LP_NUM_THREADS", "2");
        host.paths.set(PATH_EXECUTABLE_FOLDER, std::filesystem::path(KV_SHADER_PACKAGE).parent_path().string());
        return test::startHeadlessRender(video, host, render, width, height,
                   [](VideoSettings& settings) {
                       settings.details = 2;
                       settings.pp_bloom = 1;
                       settings.pp_depth = 1;
                   })
            && render->shaders().initialized();
    }
    ~PostPasses()
    {
        if (render)
            render->release();
    }
    GfxDevice& gfx() { return *video.device().gfxDevice(); }
    TextureRef& target(int32_t index) { return render->renderTextures()[index]; }
    ProcHDR& pass(int32_t index) { return *dynamic_cast<ProcHDR*>(target(index).currentHandler()); }
    // Paints a rectangle of the back buffer.
    void paint(const GfxRect& rect, uint32_t colour)
    {
        ASSERT_EQ(gfx().clear(1, &rect, GFX_CLEAR_TARGET, colour, 1.0f, 0), GFX_OK);
    }
    uint32_t pixelOf(int32_t index, int32_t x, int32_t y)
    {
        return test::readPixel(gfx(), pass(index).texture2D()->surfaceLevel(0), x, y);
    }
};

int32_t red(uint32_t colour) { return static_cast<int32_t>((colour >> 16) & 0xFF); }

// The blur's weights by distance in steps, with sigma 5: taps at 0, +-1,
// +-3 ... +-11 steps, normalised; none at even distances.
std::vector<double> blurProfile()
{
    std::vector<double> weight(12, 0.0);
    double sum = 0.0;
    for (int32_t k = 0; k < 12; ++k) {
        if (k == 0 || k % 2 == 1) {
            weight[static_cast<size_t>(k)] = std::exp(-k * k / 50.0);
            sum += weight[static_cast<size_t>(k)] * (k == 0 ? 1.0 : 2.0);
        }
    }
    for (double& w : weight)
        w /= sum;
    return weight;
}

TEST(PostPassPixels, ALineOfOneTexelBlursIntoTheKernelsProfileAlongEitherAxis)
{
    constexpr int32_t SIZE = 64;
    constexpr int32_t LINE = 30;
    struct Case {
        const char* name;
        bool alongX;
        float offset;
        int32_t shift; // a negative shift divides the offset
    };
    const Case cases[] = {
        {"along x", true, 1.0f, 0},
        {"along y", false, 1.0f, 0},
        {"along x, offset 4 divided by 2^2", true, 4.0f, -2},
    };
    const std::vector<double> profile = blurProfile();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PostPasses passes;
        ASSERT_TRUE(passes.start(SIZE, SIZE));
        passes.paint({0, 0, SIZE, SIZE}, BLACK);
        passes.paint(c.alongX ? GfxRect{LINE, 0, LINE + 1, SIZE} : GfxRect{0, LINE, SIZE, LINE + 1}, WHITE);
        ASSERT_TRUE(passes.pass(RenderTextures::HDR3).captureBackBuffer(*passes.render));
        ASSERT_EQ(passes.pass(RenderTextures::HDR2).width(), SIZE);
        ASSERT_TRUE(passes.pass(RenderTextures::HDR2).renderBlur(*passes.render, c.shift,
            passes.target(RenderTextures::HDR3), c.alongX ? c.offset : 0.0f, c.alongX ? 0.0f : c.offset, 5.0f,
            ProcHDR::PIXEL_PROGRAM_BLUR));
        for (int32_t distance = -11; distance <= 11; ++distance) {
            const int32_t at = LINE + distance;
            const uint32_t pixel = c.alongX ? passes.pixelOf(RenderTextures::HDR2, at, SIZE / 2)
                                            : passes.pixelOf(RenderTextures::HDR2, SIZE / 2, at);
            const double expected = 255.0 * profile[static_cast<size_t>(std::abs(distance))];
            EXPECT_NEAR(red(pixel), expected, 2.0) << "at distance " << distance;
        }
        // Across the line nothing changes.
        const uint32_t across = c.alongX ? passes.pixelOf(RenderTextures::HDR2, LINE, 3)
                                         : passes.pixelOf(RenderTextures::HDR2, 3, LINE);
        EXPECT_NEAR(red(across), 255.0 * profile[0], 2.0);
    }
}

TEST(PostPassPixels, TheBrightPassKeepsWhatPassesTheThresholdScaledByThePower)
{
    constexpr int32_t WIDTH = 128;
    constexpr int32_t HEIGHT = 64;
    // Four stripes of grey levels; each output channel is
    // c * f * power, f = max(3c^2 - threshold, 0) / (offset + that).
    const uint8_t greys[] = {0x33, 0x80, 0xC0, 0xFF};
    struct Case {
        const char* name;
        std::array<float, 3> bloom; // threshold, offset, power
    };
    const Case cases[] = {
        {"the sky's values", {0.6f, 0.4f, 1.0f}},
        {"no threshold, twice the power", {0.0f, 1.0f, 2.0f}},
        {"a threshold above grey", {1.5f, 0.1f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PostPasses passes;
        ASSERT_TRUE(passes.start(WIDTH, HEIGHT));
        for (int32_t i = 0; i < 4; ++i) {
            const uint32_t grey = greys[i];
            passes.paint({i * WIDTH / 4, 0, (i + 1) * WIDTH / 4, HEIGHT}, 0xFF000000 | grey << 16 | grey << 8 | grey);
        }
        ASSERT_TRUE(passes.pass(RenderTextures::HDR3).captureBackBuffer(*passes.render));
        ProcHDR& bright = passes.pass(RenderTextures::HDR5);
        ASSERT_TRUE(bright.renderBright(*passes.render, passes.target(RenderTextures::HDR3), c.bloom));
        for (int32_t i = 0; i < 4; ++i) {
            const double channel = greys[i] / 255.0;
            const double f = std::max(3.0 * channel * channel - c.bloom[0], 0.0);
            const double expected = std::min(channel * f / (c.bloom[1] + f) * c.bloom[2], 1.0) * 255.0;
            const int32_t x = (2 * i + 1) * bright.width() / 8;
            EXPECT_NEAR(red(passes.pixelOf(RenderTextures::HDR5, x, bright.height() / 2)), expected, 2.0)
                << "grey " << static_cast<int>(greys[i]);
        }
    }
}

TEST(PostPassPixels, OnAPortraitWindowOnlyTheFittedViewIsStretchedIntoTheCopy)
{
    constexpr int32_t WIDTH = 300;
    constexpr int32_t HEIGHT = 400;
    PostPasses passes;
    ASSERT_TRUE(passes.start(WIDTH, HEIGHT));
    const GfxViewport view = fitViewportToAspect({0, 0, WIDTH, HEIGHT, 0.0f, 1.0f}, WIDTH, HEIGHT, WIDTH, HEIGHT);
    ASSERT_LT(view.height, HEIGHT) << "a letter box above and below";
    constexpr uint32_t BOX = 0xFF2040E0;
    constexpr uint32_t TOP = 0xFFE02020;
    constexpr uint32_t BOTTOM = 0xFF20C040;
    passes.paint({0, 0, WIDTH, HEIGHT}, BOX);
    passes.paint({view.x, view.y, view.x + view.width, view.y + view.height / 2}, TOP);
    passes.paint({view.x, view.y + view.height / 2, view.x + view.width, view.y + view.height}, BOTTOM);
    ProcHDR& copy = passes.pass(RenderTextures::HDR3);
    ASSERT_TRUE(copy.captureBackBuffer(*passes.render));
    ASSERT_EQ(copy.height(), HEIGHT);
    // The view's halves fill the whole target: its first and last rows are
    // the view's, and no row shows the box.
    for (int32_t y = 0; y < HEIGHT; y += 7) {
        const uint32_t expected = y < HEIGHT / 2 - 2 ? TOP : y > HEIGHT / 2 + 2 ? BOTTOM : 0;
        if (expected == 0)
            continue;
        EXPECT_PRED_FORMAT2(test::rgbNear, passes.pixelOf(RenderTextures::HDR3, WIDTH / 2, y), expected)
            << "row " << y;
    }
    EXPECT_PRED_FORMAT2(test::rgbNear, passes.pixelOf(RenderTextures::HDR3, 0, HEIGHT - 1), BOTTOM);
}

} // namespace
} // namespace kv
