// The game in a real X window (run under xvfb-run by the test script).
#include "core/file/FilePath.h"
#include "platform/process/Process.h"
#include "support/GameFolder.h"
#include "support/GameLog.h"
#include "support/ScopedEnvironment.h"

#include <cstdlib>
#include <filesystem>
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
    ASSERT_TRUE(folder.build());
    std::filesystem::copy_file(test::builtGame(), folder.executable());
    EXPECT_EQ(platform::runProgram(folder.executable(), {}, folder.dir.file("output.txt")), 0)
        << folder.dir.read("output.txt");
    EXPECT_TRUE(test::inOrder(test::logLines(folder.logText()),
                              {"Enter game loop mode", "Called exit from script", "Exit from game."}))
        << folder.logText();
}

} // namespace
} // namespace kv
