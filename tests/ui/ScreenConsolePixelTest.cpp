// The shown console drawn by OpenGL on Mesa's software rasterizer: a warning
// on channel 0 stands on the lowest line in yellow, the lines above it in
// the colours of their records, and the rest of the screen keeps the clear
// colour. The font's picture is plain white, so every glyph is a solid box
// in its line's colour.
#include "app/HeadlessRender.h"
#include "core/image/ImageFile.h"
#include "core/log/Logger.h"
#include "core/path/PathSlot.h"
#include "core/resource/FontData.h"
#include "core/settings/IniConfig.h"
#include "core/stream/MemoryStream.h"
#include "core/time/CurrentTime.h"
#include "kvfont/FontMetricsWriter.h"
#include "kvimage/ImageWriter.h"
#include "kvimage/TextureFixtures.h"
#include "render/resource/texture/TextureManager.h"
#include "support/GlTestDevice.h"
#include "support/ScopedEnvironment.h"
#include "support/StreamBytes.h"
#include "support/TempDir.h"
#include "ui/ScreenConsole.h"
#include "ui/StillFrameCore.h"
#include "ui/StillFrameScriptDataItem.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kv {
namespace {

using namespace platform;

// Draws one real frame with a console of two lines and reads single pixels back.
// ConsoleFrames::start prepares the renderer, font and picture, and screenAt turns the console's
// coordinates into pixels of the back buffer. The test appends two records, lets the layer's
// update carry them into the line items, renders, and samples inside each line and outside the
// text. Heights to sample come from the items, so they follow the layout.
constexpr int32_t WIDTH = 640;
constexpr int32_t HEIGHT = 480;
// 640 / 1024 = 0.625 pixels per unit, used for both axes, so 480 pixels stand for 768 units. The
// float divisor matters: an integer division would give 0.
constexpr float TO_PIXELS = WIDTH / 1024.0f;
// Must match host.color in start: 0.2, 0.4 and 0.6 of 255 are 51, 102 and 153, which are 33, 66
// and 99 in hexadecimal.
constexpr uint32_t CLEAR = 0xFF336699;
constexpr uint32_t YELLOW = 0xFFFFFF00;
constexpr uint32_t GREEN = 0xFF00FF00;

// Members are destroyed in reverse order, so the renderer goes before the video core and the host
// it was started with, and the logger goes last.
struct ConsoleFrames {
    ScopedLogger log;
    test::ScopedEnvironment environment;
    test::TempDir game;
    test::FakeRenderHost host;
    VideoCore video;
    std::unique_ptr<RenderCore> render;

    bool start()
    {
        // Mesa reads these variables when it sets up its driver, so they have to be set before
        // startHeadlessRender.
        environment.set("LIBGL_ALWAYS_SOFTWARE", "1").set("LP_NUM_THREADS", "2");
        host.paths.set(PATH_EXECUTABLE_FOLDER, std::filesystem::path(KV_SHADER_PACKAGE).parent_path().string());
        host.paths.set(PATH_WORK_FOLDER, game.path());
        // The font's picture: white, as a loose texture beside the game.
        ImageBuffer white = solidPicture(64, 64, 0xFFFFFFFF);
        game.write(".texture/default/console.png", encodedPicture(white, IMAGE_FORMAT_PNG));
        // The folder for loose textures follows from the work folder. If it were not the one just
        // written to, the font's picture would lie in the wrong place, so start gives up here.
        if (host.paths.get(PATH_LOOSE_TEXTURES) != game.file(".texture/default"))
            return false;
        host.color = {0.2f, 0.4f, 0.6f};
        if (!test::startHeadlessRender(video, host, render, WIDTH, HEIGHT, [](VideoSettings&) {}))
            return false;
        MemoryStream header;
        // Writing leaves the stream at its end, so it goes back to 0 before loadHeader reads from
        // it.
        if (writeFontHeader(header, fontHeaderOf(simpleTestFont())) < 0 || header.setPosition(0) != 0)
            return false;
        ResourceEntry* font = render->fonts().findOrCreate("console", false);
        if (!font)
            return false;
        // The header comes from memory rather than from a font file, so the flag is taken off by
        // hand before loading.
        font->slot().clearFlags(SLOT_UNAVAILABLE);
        return font->slot().loadHeader(&header) && render->textures().registerExternal("console.png", true);
    }
    ~ConsoleFrames()
    {
        // start can fail before a renderer exists, hence the null test.
        if (render)
            render->release();
    }
    StillFrameCore& layer() { return static_cast<StillFrameCore&>(*render->layer2D()); }
    uint32_t screenAt(float virtualX, float virtualY)
    {
        GfxDevice& gfx = *video.device().gfxDevice();
        return test::readPixel(gfx, gfx.backBuffer(), static_cast<int32_t>(virtualX * TO_PIXELS),
            static_cast<int32_t>(virtualY * TO_PIXELS));
    }
};

TEST(ScreenConsolePixels, AShownWarningLineIsYellow)
{
    ConsoleFrames frames;
    ASSERT_TRUE(frames.start()) << frames.log->lastText();
    IniConfig settings;
    settings.category("console").variable("font_size").setValue("2");
    frames.layer().readConsoleSettings(settings);
    ScreenConsole& console = *frames.layer().console();
    console.show(1);
    frames.log->append(LOG_CHANNEL_SCRIPTS, LOG_INFO, "MMMMMMMMMMMM");
    // Appended last, so it is the newest record and takes lines[0], the lowest; the script's
    // record moves up to lines[1].
    frames.log->append(LOG_CHANNEL_GENERAL, LOG_WARNING, "MMMMMMMMMMMM");
    frames.layer().update(CurrentTime {});
    const std::vector<StillFrameScriptDataItem*> lines = console.lineItems();
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[0]->text.narrow, "MMMMMMMMMMMM");
    ASSERT_FALSE(lines[0]->glyphs.empty());

    ASSERT_TRUE(frames.render->renderFrame());
    ASSERT_TRUE(frames.video.device().suspendScene());
    // Inside the first glyphs of each line, half way down its box.
    const float x = ScreenConsole::LEFT_MARGIN + 24.0f;
    const float lowest = lines[0]->y + lines[0]->height * 0.5f;
    const float above = lines[1]->y + lines[1]->height * 0.5f;
    EXPECT_PRED_FORMAT2(test::rgbNear, frames.screenAt(x, lowest), YELLOW) << "the warning, newest";
    EXPECT_PRED_FORMAT2(test::rgbNear, frames.screenAt(x, above), GREEN) << "the script's info above it";
    // The lowest line ends 20 units above the bottom line at 384, so 374 lies in the middle of
    // that gap.
    EXPECT_PRED_FORMAT2(test::rgbNear, frames.screenAt(x, 384.0f - 10.0f), CLEAR) << "below the lowest line";
    EXPECT_PRED_FORMAT2(test::rgbNear, frames.screenAt(900.0f, lowest), CLEAR) << "right of the text";
    ASSERT_TRUE(frames.video.device().endScene());
}

} // namespace
} // namespace kv
