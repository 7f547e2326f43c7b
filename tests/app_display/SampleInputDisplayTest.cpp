// The sample game in a real X window (run under xvfb-run by the test script)
// while xdotool moves the mouse, turns its wheel, clicks and types: the
// Observer camera moves with the wheel, W and the left button post their
// texts, and F5 rebinds the hint. The mouse and keys start once the demo
// has taken the mouse. (GameInputWindow shows the cursor.)
#include "core/file/FilePath.h"
#include "platform/process/Process.h"
#include "support/GameLog.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>
#include <gtest/gtest.h>

namespace kv {
namespace {

bool anyStartsWith(const std::vector<std::string>& lines, const std::string& prefix, const std::string& except)
{
    for (const std::string& line : lines)
        if (line.starts_with(prefix) && line != except)
            return true;
    return false;
}

TEST(SampleInputWindow, TheWheelMovesTheCameraAndKeysAndClicksPostTheirTexts)
{
    const char* source = std::getenv("KV_TEST_SOURCE_DIR");
    if (!std::getenv("DISPLAY") || !source || platform::runProgram("/usr/bin/xdotool", {"version"}) != 0)
        GTEST_SKIP() << "no X display, sources or xdotool";
#ifdef KV_SANITIZED_BUILD
    // The sample's tour gives the mouse a second or two per camera mode; the
    // game built with the sanitizers is too slow for input timed from
    // outside to land in them. The release build runs this test.
    GTEST_SKIP() << "timed input against the sanitizers' slow game";
#endif
    test::TempDir dir;
    const FilePath game(test::builtGame());
    const std::string build = game.join(game.count() - 2);
    const std::string sample = dir.file("sample");
    ASSERT_EQ(platform::runProgram(std::string(source) + "/scripts/build-sample.sh", {build, sample},
                                   dir.file("build.txt")),
              0)
        << dir.read("build.txt");
    test::ScopedEnvironment environment;
    environment.gameProcess(dir.file("xdg"), dir.path(), nullptr)
        .set("LIBGL_ALWAYS_SOFTWARE", "1");
    // The mouse wanders over the window, the wheel turns, W is typed and the
    // left button clicked, a step each tenth of a second, while the demo
    // runs; now and then F5 and then K rebind the hint.
    // The game's log, in the user folder of the game's title or of "Game"
    // when the title was not known yet when the log was opened.
    const auto readLog = [&dir] {
        std::string log;
        for (const char* folder : {"Game", "Bellmoray Demo  The Lighthouse"}) {
            const std::string path = dir.file(std::string("xdg/Bellmoray/") + folder + "/log/game.log");
            std::ifstream file(path, std::ios::binary);
            log += std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
        return log;
    };
    std::atomic<bool> running = true;
    std::thread mouse([&running, &readLog] {
        // The demo takes the mouse once its saved game is back; on a slow
        // machine (the sanitizers) events sent before then pile up and arrive
        // together after the Observer camera has gone.
        for (int wait = 0; running && wait < 600; ++wait) {
            if (readLog().find("the Observer camera follows the mouse") != std::string::npos)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        for (int step = 0; running && step < 100; ++step) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const std::string x = std::to_string(200 + (step % 5) * 100);
            std::vector<std::string> command = {"search", "--onlyvisible", "--name", ".", "windowfocus", "%1",
                                                "mousemove", "--window", "%1", x, "300", "click", "4", "key", "w"};
            // A rebinding step clicks nothing: the mouse's events reach the
            // buttons before the keyboard's, and the click would be caught.
            if (step % 8 == 4) {
                for (const char* key : {"key", "F5", "key", "k"})
                    command.emplace_back(key);
            } else {
                command.emplace_back("click");
                command.emplace_back("1");
            }
            (void)platform::runProgram("/usr/bin/xdotool", command);
        }
    });
    const int status = platform::runProgram(sample + "/game", {}, dir.file("output.txt"));
    running = false;
    mouse.join();
    EXPECT_EQ(status, 0) << dir.read("output.txt");
    const std::string log = readLog();
    const auto lines = test::logLines(log);
    EXPECT_TRUE(anyStartsWith(lines, "log():demo: the wheel moved the camera to ", "")) << log;
    EXPECT_TRUE(anyStartsWith(lines, "log():demo: button onBtnFwDown", "")) << log;
    EXPECT_TRUE(anyStartsWith(lines, "log():demo: action at ", "")) << log;
    // Under load the mouse's clicks can queue up and be caught before the K.
    EXPECT_TRUE(anyStartsWith(lines, "log():demo: the hint's second key is ", "")) << log;
}

} // namespace
} // namespace kv
