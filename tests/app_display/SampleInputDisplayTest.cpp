// The sample game in a real X window (run under xvfb-run by the test script)
// while xdotool turns its wheel, types and clicks during the player's turn:
// the Observer camera moves with the wheel, W and the left button post their
// texts, and F5 then K rebind the hint. Each input is sent once the game's
// log shows it is ready for it and the game has taken the one before, so a
// loaded machine makes the test slower, never red. (GameInputWindow shows
// the cursor.)
#include "core/file/FilePath.h"
#include "platform/process/Process.h"
#include "support/GameLog.h"
#include "support/LogWatch.h"
#include "support/ScopedEnvironment.h"
#include "support/SourceDir.h"
#include "support/TempDir.h"
#include "support/XdotoolDriver.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>
#include <gtest/gtest.h>

namespace kv {
namespace {

// Focuses the game's window, puts the pointer inside it, then `actions`.
bool overTheWindow(const std::vector<std::string>& actions)
{
    std::vector<std::string> command = {"windowfocus", "%1", "mousemove", "--window", "%1", "300", "300"};
    command.insert(command.end(), actions.begin(), actions.end());
    return test::xdotoolOnTheWindow(command);
}

// The player's turn, step by step; the reason it stopped, or "" when every
// step was taken.
std::string playTheTurn(const test::LogWatch& watch)
{
    const size_t turn = watch.waitForText("demo: your turn:");
    if (turn == std::string::npos)
        return "the player's turn never came";
    // One wheel step at a time until the camera has moved far enough for the
    // demo to log it; each step waits for the demo to have taken it.
    for (int step = 0; step < 40 && watch.count("demo: the wheel moved the camera to ", turn) == 0; ++step) {
        const size_t scrolled = watch.count("demo: button onScroll", turn);
        if (!overTheWindow({"click", "4"}))
            return "no window to send the wheel to";
        if (!watch.waitFor([&](const std::string&) { return watch.count("demo: button onScroll", turn) > scrolled; }))
            return "a wheel step was not taken";
    }
    if (watch.count("demo: the wheel moved the camera to ", turn) == 0)
        return "the wheel did not move the camera";
    struct Step {
        std::vector<std::string> actions;
        const char* answer;
    };
    const Step steps[] = {
        {{"key", "w"}, "demo: button onBtnFwDown"},
        {{"click", "1"}, "demo: action at "},
        {{"key", "F5"}, "demo: press a key for the hint"},
        {{"key", "k"}, "demo: the hint's second key is "},
    };
    size_t from = turn;
    for (const Step& step : steps) {
        if (!overTheWindow(step.actions))
            return "no window to send the input to";
        from = watch.waitForText(step.answer, from);
        if (from == std::string::npos)
            return std::string("no \"") + step.answer + "\"";
    }
    return "";
}

TEST(SampleInputWindow, TheWheelMovesTheCameraAndKeysAndClicksPostTheirTexts)
{
    const std::string source = test::sourceDir();
    if (!std::getenv("DISPLAY") || source.empty() || !test::haveXdotool())
        GTEST_SKIP() << "no X display, sources or xdotool";
    test::TempDir dir;
    const FilePath game(test::builtGame());
    const std::string build = game.join(game.count() - 2);
    const std::string sample = dir.file("sample");
    ASSERT_EQ(platform::runProgram(source + "/scripts/build-sample.sh", {build, sample}, dir.file("build.txt")), 0)
        << dir.read("build.txt");
    test::ScopedEnvironment environment;
    environment.gameProcess(dir.file("xdg"), dir.path(), nullptr).set("LIBGL_ALWAYS_SOFTWARE", "1");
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
    const test::LogWatch watch(readLog, running);
    std::string stopped;
    std::thread player([&watch, &stopped] { stopped = playTheTurn(watch); });
    const int status = platform::runProgram(sample + "/game", {}, dir.file("output.txt"));
    running = false;
    player.join();
    EXPECT_EQ(status, 0) << dir.read("output.txt");
    const std::string log = readLog();
    EXPECT_EQ(stopped, "") << log;
    EXPECT_TRUE(test::inOrder(test::logLines(log), {"log():demo: the player's turn is over, all done"})) << log;
}

} // namespace
} // namespace kv
