// The picture blend's still picture drawn by OpenGL on Mesa's software
// rasterizer: a frame is drawn and presented (a cleared background with a
// painted top-left quarter), the still picture is asked for, and the next
// frame copies what was shown before it clears the back buffer; the
// full-screen item then shows the copy tinted by its colour over the new
// frame.
#include "app/GameStillPicture.h"
#include "app/HeadlessRender.h"
#include "core/log/Logger.h"
#include "render/device/DeviceFixture.h"
#include "render/pass/target/ProcStillPicture.h"
#include "render/resource/texture/TextureManager.h"
#include "support/GlTestDevice.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>

namespace kv {
namespace {

using namespace platform;

constexpr int32_t PICTURE_WIDTH = 400;
constexpr int32_t PICTURE_HEIGHT = 300;
// The frame the player saw: its clear colour and a panel over its top-left
// quarter.
constexpr std::array<float, 3> SHOWN_CLEAR {0.8f, 0.4f, 0.2f};
constexpr uint32_t SHOWN_BACKGROUND = 0xFFCC6633;
constexpr uint32_t SHOWN_PANEL = 0xFF2040E0;
// The frame drawn after it.
constexpr std::array<float, 3> NEXT_CLEAR {0.2f, 0.4f, 0.6f};
constexpr uint32_t NEXT_BACKGROUND = 0xFF336699;
// A point in the panel and one in the background, on the back buffer and on
// the picture alike.
constexpr int32_t IN_PANEL_X = PICTURE_WIDTH / 4;
constexpr int32_t IN_PANEL_Y = PICTURE_HEIGHT / 4;
constexpr int32_t OUTSIDE_X = 3 * PICTURE_WIDTH / 4;
constexpr int32_t OUTSIDE_Y = 3 * PICTURE_HEIGHT / 4;

// A render core with the game's 2D layer over the headless GL device.
struct StillPictureFrames {
    ScopedLogger log;
    test::ScopedEnvironment environment;
    test::FakeRenderHost host;
    VideoCore video;
    std::unique_ptr<RenderCore> render;

    bool start()
    {
        environment.set("LIBGL_ALWAYS_SOFTWARE", "1").set("LP_NUM_THREADS", "2");
        host.paths.set(PATH_EXECUTABLE_FOLDER, std::filesystem::path(KV_SHADER_PACKAGE).parent_path().string());
        return test::startHeadlessRender(video, host, render, PICTURE_WIDTH, PICTURE_HEIGHT, [](VideoSettings&) {});
    }
    ~StillPictureFrames()
    {
        if (render)
            render->release();
    }
    GfxDevice& gfx() { return *video.device().gfxDevice(); }
    // One frame drawn and presented: the background cleared to `clear`, the
    // 2D layer, and with `panel` the top-left quarter painted over.
    void showFrame(const std::array<float, 3>& clear, bool panel)
    {
        host.color = clear;
        // The panel is painted past the renderer, which cannot know the
        // screen holds more than its picture: every frame is drawn.
        render->requestRedraw();
        ASSERT_TRUE(render->renderFrame());
        ASSERT_TRUE(video.device().suspendScene());
        if (panel) {
            const GfxRect quarter {0, 0, PICTURE_WIDTH / 2, PICTURE_HEIGHT / 2};
            ASSERT_EQ(gfx().clear(1, &quarter, GFX_CLEAR_TARGET, SHOWN_PANEL, 1.0f, 0), GFX_OK);
        }
        ASSERT_TRUE(video.device().endScene());
    }
    const DXTextureHandler* picture() { return render->textures().find(ProcStillPicture::NAME, TEXTURE_FIND_NONE); }
    uint32_t pictureAt(int32_t x, int32_t y)
    {
        return test::readPixel(gfx(), picture()->texture2D()->surfaceLevel(0), x, y);
    }
    uint32_t screenAt(int32_t x, int32_t y) { return test::readPixel(gfx(), gfx().backBuffer(), x, y); }
};

TEST(StillPicturePixels, TheNextFrameCopiesTheFrameLastShownBeforeItDrawsOverIt)
{
    StillPictureFrames frames;
    ASSERT_TRUE(frames.start());
    GameStillPicture still(*frames.render);
    frames.showFrame(SHOWN_CLEAR, true);
    still.capture();
    frames.host.color = NEXT_CLEAR;
    ASSERT_TRUE(frames.render->renderFrame());
    ASSERT_TRUE(frames.video.device().suspendScene());
    ASSERT_NE(frames.picture(), nullptr);
    ASSERT_NE(frames.picture()->texture2D(), nullptr) << "made when first asked for";
    EXPECT_EQ(frames.picture()->width(), PICTURE_WIDTH);
    EXPECT_EQ(frames.picture()->height(), PICTURE_HEIGHT);
    EXPECT_PRED_FORMAT2(test::rgbNear, frames.pictureAt(IN_PANEL_X, IN_PANEL_Y), SHOWN_PANEL);
    EXPECT_PRED_FORMAT2(test::rgbNear, frames.pictureAt(OUTSIDE_X, OUTSIDE_Y), SHOWN_BACKGROUND);
    EXPECT_PRED_FORMAT2(test::rgbNear, frames.screenAt(IN_PANEL_X, IN_PANEL_Y), NEXT_BACKGROUND)
        << "the new frame drew after the copy";
    ASSERT_TRUE(frames.video.device().endScene());

    // One copy per request: later frames leave the picture alone.
    frames.showFrame(NEXT_CLEAR, false);
    frames.showFrame(NEXT_CLEAR, false);
    EXPECT_PRED_FORMAT2(test::rgbNear, frames.pictureAt(IN_PANEL_X, IN_PANEL_Y), SHOWN_PANEL);
}

// Each channel of the picture doubled by the item's colour (the layer's
// modulation), then laid over the background by the colour's alpha.
uint32_t tinted(uint32_t picture, uint32_t background, const std::array<float, 4>& colour)
{
    uint32_t out = 0xFF000000;
    for (int32_t channel = 0; channel < 3; ++channel) {
        const int32_t shift = 16 - 8 * channel;
        const double over = std::min(255.0, ((picture >> shift) & 0xFF) * 2.0 * colour[static_cast<size_t>(channel)]);
        const double under = (background >> shift) & 0xFF;
        const double mixed = colour[3] * over + (1.0 - colour[3]) * under;
        out |= static_cast<uint32_t>(std::lround(mixed)) << shift;
    }
    return out;
}

TEST(StillPicturePixels, TheStillFrameShowsThePictureTintedByItsColourOverTheNewFrame)
{
    const struct {
        const char* name;
        std::array<float, 4> colour;
    } cases[] = {
        {"full weight: the picture as it was", {0.5f, 0.5f, 0.5f, 1.0f}},
        {"a quarter grey halves it", {0.25f, 0.25f, 0.25f, 1.0f}},
        {"half weight: halfway to the new frame", {0.25f, 0.25f, 0.25f, 0.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StillPictureFrames frames;
        ASSERT_TRUE(frames.start());
        GameStillPicture still(*frames.render);
        frames.showFrame(SHOWN_CLEAR, true);
        still.capture();
        ASSERT_TRUE(still.show("camera_blend", "procScreenShot"));
        still.setColour("camera_blend", c.colour[0], c.colour[1], c.colour[2], c.colour[3]);
        frames.host.color = NEXT_CLEAR;
        ASSERT_TRUE(frames.render->renderFrame());
        ASSERT_TRUE(frames.video.device().suspendScene());
        EXPECT_PRED_FORMAT2(test::rgbNear, frames.screenAt(IN_PANEL_X, IN_PANEL_Y),
            tinted(SHOWN_PANEL, NEXT_BACKGROUND, c.colour));
        EXPECT_PRED_FORMAT2(test::rgbNear, frames.screenAt(OUTSIDE_X, OUTSIDE_Y),
            tinted(SHOWN_BACKGROUND, NEXT_BACKGROUND, c.colour));
        ASSERT_TRUE(frames.video.device().endScene());
    }
}

TEST(StillPicturePixels, APictureLostWithTheDeviceIsMadeAgainBlackWhileItsItemShowsIt)
{
    StillPictureFrames frames;
    ASSERT_TRUE(frames.start());
    GameStillPicture still(*frames.render);
    frames.showFrame(SHOWN_CLEAR, true);
    still.capture();
    ASSERT_TRUE(still.show("camera_blend", "procScreenShot"));
    frames.showFrame(NEXT_CLEAR, false);
    ASSERT_PRED_FORMAT2(test::rgbNear, frames.pictureAt(IN_PANEL_X, IN_PANEL_Y), SHOWN_PANEL);
    frames.render->deallocateRenderData();
    EXPECT_EQ(frames.picture()->texture(), nullptr);
    ASSERT_TRUE(frames.render->allocate_device());
    ASSERT_TRUE(frames.render->allocateRenderData(true));
    ASSERT_NE(frames.picture()->texture2D(), nullptr);
    EXPECT_EQ(frames.picture()->width(), PICTURE_WIDTH);
    EXPECT_PRED_FORMAT2(test::rgbNear, frames.pictureAt(IN_PANEL_X, IN_PANEL_Y), 0xFF000000u);
}

TEST(GameStillPicture, RemoveDeletesTheItemAndAMissingItemTakesNoColour)
{
    StillPictureFrames frames;
    ASSERT_TRUE(frames.start());
    GameStillPicture still(*frames.render);
    RenderLayer2D& layer = *frames.render->layer2D();
    ASSERT_TRUE(still.show("camera_blend", "procScreenShot"));
    ASSERT_NE(layer.find("camera_blend"), nullptr);
    still.remove("camera_blend");
    EXPECT_EQ(layer.find("camera_blend"), nullptr);
    still.setColour("camera_blend", 0.5f, 0.5f, 0.5f, 1.0f);
    EXPECT_EQ(layer.find("camera_blend"), nullptr) << "fading an item that is gone makes none";
    still.remove("camera_blend");
    EXPECT_EQ(layer.find("camera_blend"), nullptr);
}

} // namespace
} // namespace kv
