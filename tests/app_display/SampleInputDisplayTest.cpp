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
#include "support/SampleUnderX.h"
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
    if (const std::string why = test::sampleUnderXUnavailable(); !why.empty())
        GTEST_SKIP() << why;
    const test::SampleUnderXRun run = test::runSampleUnderX(playTheTurn);
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string& log = run.log;
    EXPECT_EQ(run.stopped, "") << log;
    EXPECT_TRUE(test::inOrder(test::logLines(log), {"log():demo: the player's turn is over, all done"})) << log;
}

} // namespace
} // namespace kv
