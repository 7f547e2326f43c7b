// The game in a real X window (run under xvfb-run by the test script).
#include "core/file/FilePath.h"
#include "core/image/ImageBuffer.h"
#include "core/image/ImageFile.h"
#include "core/log/Logger.h"
#include "platform/process/Process.h"
#include "support/GameFolder.h"
#include "support/GameLog.h"
#include "support/ScopedEnvironment.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>
#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(GameWindow, TheGameRunsInARealWindowAndEndsWhenItsScriptQuits)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    test::GameFolder folder;
    test::ScopedEnvironment environment;
    environment.gameProcess(folder.userData(), folder.lockFolder(), nullptr);
    folder.dir.write("run/.keep", "");
    folder.script("main.lua", test::framesThenQuitScript(30));
    folder.gameIni("[video]\nwindowMode = YES\n");
    ASSERT_TRUE(folder.build());
    std::filesystem::copy_file(test::builtGame(), folder.executable());
    EXPECT_EQ(platform::runProgram(folder.executable(), {}, folder.dir.file("output.txt")), 0)
        << folder.dir.read("output.txt");
    EXPECT_TRUE(test::inOrder(test::logLines(folder.logText()),
                              {"Enter game loop mode", "Called exit from script", "Exit from game."}))
        << folder.logText();
}

// Within `tolerance` on every channel; the picture went through JPEG.
bool near(const uint8_t* bgr, uint32_t rgb, int tolerance)
{
    for (int channel = 0; channel < 3; ++channel) {
        const int expected = static_cast<int>((rgb >> (channel * 8)) & 0xFF);
        if (std::abs(bgr[channel] - expected) > tolerance)
            return false;
    }
    return true;
}

TEST(GameWindow, ASavedGameShowsTheDrawnSceneInItsScreenshot)
{
    const char* source = std::getenv("KV_TEST_SOURCE_DIR");
    if (!std::getenv("DISPLAY") || !source)
        GTEST_SKIP() << "no X display";
    struct Point {
        int32_t x;
        int32_t y;
        uint32_t rgb;
        const char* what;
        // Whether the pixel is that colour, or any other.
        bool is = true;
    };
    struct Case {
        const char* what;
        const char* video;
        // The script builds the shot first: the 2D layer is drawn on it.
        bool prepared;
        std::vector<Point> points;
    };
    // The shot is the scene rendered through its camera into a 320 x 240
    // target, whatever the window's shape: the sky's dome above the horizon,
    // the game's clear colour (white fog) below it, where the dome ends; the
    // script's red 2D panel in its top left corner only on a shot built
    // beforehand. A bar of a letter-box would be black or the clear colour,
    // never the sky's grey.
    const uint32_t white = 0xFFFFFF;
    const uint32_t black = 0x000000;
    const uint32_t quad = 0xFF0000;
    const Case cases[] = {
        {"landscape, built beforehand", "res_width = 1024\nres_height = 768\n", true,
         {{40, 30, quad, "the panel"}, {10, 230, white, "the background"}, {160, 120, white, "the middle"}}},
        {"portrait: not letter-boxed", "res_width = 600\nres_height = 800\n", true,
         {{160, 10, white, "no bar above (white)", false}, {160, 10, black, "no bar above (black)", false},
          {160, 230, white, "the background below"}, {40, 30, quad, "the panel"},
          {310, 60, white, "no bar beside (white)", false}, {310, 60, black, "no bar beside (black)", false}}},
        {"taken by the save: no 2D layer", "res_width = 1024\nres_height = 768\n", false,
         {{40, 30, quad, "no panel", false}, {10, 230, white, "the background"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::GameFolder folder;
        std::filesystem::create_directories(folder.gameFolder());
        std::filesystem::copy_file(KV_SHADER_PACKAGE, folder.gameFolder() + "/shaders.0050");
        test::ScopedEnvironment environment;
        environment.gameProcess(folder.userData(), folder.lockFolder(), nullptr)
            .set("LIBGL_ALWAYS_SOFTWARE", "1");
        folder.dir.write("run/.keep", "");
        folder.script("main.lua", R"(
function system_script_precompilation() end
function system_reset() end
function game_start() sendEvent("enter") end
function enter()
    local panel = stillframe:create("panel")
    panel.x, panel.y, panel.width, panel.height = 64, 48, 256, 192
    local red = panel.color
    red.r, red.g, red.b, red.a = 1, 0, 0, 1 -- doubled over the mid-grey "white" map
    panel.color = red
    panel:set("procwhitemap")
    local loaded = game:load("harbour")
    if PREPARED then game:buildScreenShot() end
    log("saved " .. tostring(loaded and game:save("shot")))
    world:quitGame()
end
)" + std::string(c.prepared ? "PREPARED = true\n" : "PREPARED = false\n"));
        folder.gameIni(std::string("[debug]\nenable_script_log_msg = yes\n[video]\nwindowMode = YES\n") + c.video);
        ASSERT_TRUE(folder.build());
        std::filesystem::copy_file(test::builtGame(), folder.executable());
        ASSERT_EQ(platform::runProgram(folder.executable(), {}, folder.dir.file("output.txt")), 0)
            << folder.dir.read("output.txt");
        ASSERT_TRUE(test::inOrder(test::logLines(folder.logText()), {"log():saved true"})) << folder.logText();

        std::ifstream file(folder.userData() + "/Bellmoray/Game/save/shot.jpg", std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        ImageBuffer shot;
        ASSERT_TRUE(decodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), shot, false));
        ASSERT_EQ(shot.width(), 320);
        ASSERT_EQ(shot.height(), 240);
        for (const Point& point : c.points)
            EXPECT_EQ(near(shot.row(point.y) + point.x * 3, point.rgb, 16), point.is) << point.what;
    }
}

} // namespace
} // namespace kv
