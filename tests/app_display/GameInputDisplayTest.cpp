// Input in a real X window (run under xvfb-run by the test script): the
// pointer moved by xdotool reaches the game's virtual cursor. Each move waits
// for the game to have logged the cursor the move before gave.
#include "platform/process/Process.h"
#include "support/GameFolder.h"
#include "support/GameLog.h"
#include "support/LogWatch.h"
#include "support/ScopedEnvironment.h"
#include "support/XdotoolDriver.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <gtest/gtest.h>

namespace kv {
namespace {

// The point (160, 120) of a 640 x 480 window is a quarter of the way in:
// (256, 192) in the 1024 x 768 virtual screen.
TEST(GameInputWindow, TheVirtualCursorFollowsThePointerInTheStillFrames)
{
    if (!std::getenv("DISPLAY") || !test::haveXdotool())
        GTEST_SKIP() << "no X display or no xdotool";
    test::GameFolder folder;
    test::ScopedEnvironment environment;
    environment.gameProcess(folder.userData(), folder.lockFolder(), nullptr);
    folder.dir.write("run/.keep", "");
    folder.script("main.lua", R"(
function system_script_precompilation() end
function system_reset() end
local seen = ""
function game_start()
    world.camera = World.Stillframe
    -- A safety net only: the test waits for the log, never for this.
    local limit = timersAPI:getGlobal():create_system("limit", 180.0)
    limit:setEvent(6, "give_up")
    sendEvent("tick")
end
function give_up() log("no cursor") world:quitGame() end
function tick()
    local now = input.cursor.x .. "," .. input.cursor.y
    if now ~= seen then
        seen = now
        log("cursor " .. now)
    end
    if now == "256,192" then world:quitGame() else sendEvent("tick") end
end
)");
    folder.gameIni("[debug]\nenable_script_log_msg = yes\n[video]\nwindowMode = YES\nres_width = 640\n"
                   "res_height = 480\n");
    ASSERT_TRUE(folder.build());
    std::filesystem::copy_file(test::builtGame(), folder.executable());
    // The pointer moves over the game's window (the one visible window of the
    // display) once the game logs its first cursor, first across, then to its
    // place: (600, 400) of the window is (960, 640) of the virtual screen.
    std::atomic<bool> running = true;
    const test::LogWatch watch([&folder] { return folder.logText(); }, running);
    std::thread pointer([&watch] {
        size_t from = watch.waitForText("log():cursor ");
        for (const auto& [x, y, cursor] : {std::tuple{"600", "400", "cursor 960,640"}, {"160", "120", "cursor 256,192"}}) {
            if (from == std::string::npos)
                return;
            if (!test::xdotoolOnTheWindow({"mousemove", "--window", "%1", x, y}))
                return;
            from = watch.waitForText(cursor, from);
        }
    });
    const int status = platform::runProgram(folder.executable(), {}, folder.dir.file("output.txt"));
    running = false;
    pointer.join();
    EXPECT_EQ(status, 0) << folder.dir.read("output.txt");
    const auto lines = test::logLines(folder.logText());
    EXPECT_TRUE(test::inOrder(lines, {"Found input devices:", "0: [Mouse]", "1: [Keyboard]", "log():cursor 256,192",
                                      "Called exit from script"}))
        << folder.logText();
}

} // namespace
} // namespace kv
