// The game in a real X window (run under xvfb-run by the test script).
#include "core/file/FilePath.h"
#include "core/image/ImageBuffer.h"
#include "core/image/ImageFile.h"
#include "core/log/Logger.h"
#include "render/shader/ShaderPackageBuilder.h"
#include "platform/process/Process.h"
#include "support/GameFolder.h"
#include "support/GameLog.h"
#include "support/ScopedEnvironment.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(GameWindow, TheGameRunsInARealWindowAndEndsWhenItsScriptQuits)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    test::GameFolder folder;
    test::ScopedEnvironment environment;
    environment.set("XDG_DATA_HOME", folder.userData().c_str())
        .set("XDG_RUNTIME_DIR", folder.lockFolder().c_str())
        .set("SDL_VIDEODRIVER", nullptr)
        .set("SDL_AUDIODRIVER", "dummy")
        // SDL's video drivers load system libraries whose leaks at exit name
        // no module, so they cannot be suppressed by name; the engine's own
        // code is leak-checked in-process on the fake window system.
        .set("LSAN_OPTIONS", "detect_leaks=0");
    folder.dir.write("run/.keep", "");
    folder.script("main.lua", R"(
function system_script_precompilation() end
function system_reset() end
frames = 0
function game_start() sendEvent("tick") end
function tick()
    frames = frames + 1
    if frames >= 30 then world:quitGame() else sendEvent("tick") end
end
)");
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
    test::GameFolder folder;
    {
        ScopedLogger quiet;
        ShaderPackageOptions options;
        options.sourceFolder = std::string(source) + "/samples/demo/shaders";
        options.outputFolder = folder.gameFolder();
        ShaderPackageReport report;
        ASSERT_TRUE(buildShaderPackage(options, &report));
    }
    test::ScopedEnvironment environment;
    environment.set("XDG_DATA_HOME", folder.userData().c_str())
        .set("XDG_RUNTIME_DIR", folder.lockFolder().c_str())
        .set("SDL_VIDEODRIVER", nullptr)
        .set("SDL_AUDIODRIVER", "dummy")
        .set("LIBGL_ALWAYS_SOFTWARE", "1")
        .set("LSAN_OPTIONS", "detect_leaks=0");
    folder.dir.write("run/.keep", "");
    folder.script("main.lua", R"(
function system_script_precompilation() end
function system_reset() end
function game_start() sendEvent("enter") end
function enter()
    log("saved " .. tostring(game:load("harbour") and game:save("shot")))
    world:quitGame()
end
)");
    folder.gameIni("[debug]\nenable_script_log_msg = yes\n[video]\nwindowMode = YES\n");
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
    // The flat 2D quad sits in the top left corner, the cube in the middle.
    EXPECT_TRUE(near(shot.row(30) + 40 * 3, 0xE0A020, 16)) << "the quad";
    EXPECT_FALSE(near(shot.row(120) + 160 * 3, 0x203040, 16)) << "the cube covers the middle";
    EXPECT_TRUE(near(shot.row(230) + 10 * 3, 0x203040, 16)) << "the background";
}

} // namespace
} // namespace kv
