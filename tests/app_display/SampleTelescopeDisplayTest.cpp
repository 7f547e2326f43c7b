// The sample game in a real X window (run under xvfb-run by the test script)
// while xdotool holds the arrow keys in the telescope's part of the player's
// turn: the telescope, the main character with a position controller held
// to a metre along x and half a metre up, slides right to its limit and
// stays there while Right is still held and Up raises it to its own limit.
// Each key goes down once the game's log shows the step before it done, and
// goes up once the telescope stands where it should, so a loaded machine
// makes the test slower, never red.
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
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>
#include <gtest/gtest.h>

namespace kv {
namespace {

constexpr const char* TELESCOPE_TURN = "demo: the telescope's turn: the arrow keys slide it";
constexpr const char* TELESCOPE_AT = "log():demo: the telescope stands at ";

// Focuses the game's window, then `actions` (keys go to the focused window).
bool telescopeKeys(const std::vector<std::string>& actions)
{
    std::vector<std::string> command = {"windowfocus", "%1"};
    command.insert(command.end(), actions.begin(), actions.end());
    return test::xdotoolOnTheWindow(command);
}

// The telescope's part of the turn, step by step; the reason it stopped, or
// "" when every step was taken.
std::string slideTheTelescope(const test::LogWatch& watch)
{
    // The mouse's part of the turn ends when no input came for a while.
    size_t from = watch.waitForText(TELESCOPE_TURN);
    if (from == std::string::npos)
        return "the telescope's turn never came";
    struct Step {
        std::vector<std::string> keys;
        const char* answer;
    };
    const Step steps[] = {
        {{"keydown", "Right"}, "demo: the telescope stands at x 1.00 y 0.00"},
        // Right stays held: the telescope stays at its limit while it rises.
        {{"keydown", "Up"}, "demo: the telescope stands at x 1.00 y 0.50"},
        {{"keyup", "Up", "Right"},
            "demo: the telescope's turn is over, it stands at x 1.00 y 0.50, the cube is the main character again"},
        // The Observer camera's Esc ends the demo.
        {{"key", "Escape"}, "demo: Esc opens the main menu"},
    };
    for (const Step& step : steps) {
        if (!telescopeKeys(step.keys))
            return "no window to send the keys to";
        from = watch.waitForText(step.answer, from);
        if (from == std::string::npos) {
            // Keys left down would keep the telescope's turn going.
            (void)telescopeKeys({"keyup", "Up", "Right"});
            return std::string("no \"") + step.answer + "\"";
        }
    }
    return "";
}

struct TelescopePlace {
    float x = 0.0f;
    float y = 0.0f;
};

// Where the log says the telescope stood, line by line.
std::vector<TelescopePlace> telescopePlaces(const std::string& log)
{
    std::vector<TelescopePlace> places;
    for (const std::string& line : test::logLines(log)) {
        const size_t at = line.find(TELESCOPE_AT);
        if (at == std::string::npos)
            continue;
        TelescopePlace place;
        if (std::sscanf(line.c_str() + at + std::char_traits<char>::length(TELESCOPE_AT), "x %f y %f", &place.x,
                &place.y) == 2)
            places.push_back(place);
    }
    return places;
}

TEST(SampleTelescopeWindow, TheArrowKeysSlideTheTelescopeToItsLimitsAndNoFurther)
{
    if (const std::string why = test::sampleUnderXUnavailable(); !why.empty())
        GTEST_SKIP() << why;
    const test::SampleUnderXRun run = test::runSampleUnderX(slideTheTelescope);
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string& log = run.log;
    ASSERT_EQ(run.stopped, "") << log;
    EXPECT_TRUE(test::inOrder(test::logLines(log),
        {"log():demo: the telescope gets a Controller true, limits 1 0.5 0, placed true",
            "log():demo: button onBtnStepRightDown", "log():demo: button onBtnFwDown",
            "log():demo: the telescope's turn is over, it stands at x 1.00 y 0.50, the cube is the main character "
            "again"}))
        << log;

    // It glides: Right alone moves it along x only, step by step, never back
    // and never past the limit; once there it stays there while Up raises it
    // to its own limit.
    const std::vector<TelescopePlace> places = telescopePlaces(log);
    ASSERT_GE(places.size(), 3u) << log;
    bool between = false;
    bool atTheSide = false;
    TelescopePlace last;
    for (const TelescopePlace& place : places) {
        EXPECT_GE(place.x, last.x) << "slid back along x";
        EXPECT_GE(place.y, last.y) << "slid down";
        EXPECT_LE(place.x, 1.0f) << "past the limit along x";
        EXPECT_LE(place.y, 0.5f) << "past the limit up";
        if (atTheSide)
            EXPECT_EQ(place.x, 1.0f) << "left its limit while Right was held";
        else
            EXPECT_EQ(place.y, 0.0f) << "rose before Up was pressed";
        between = between || (place.x > 0.0f && place.x < 1.0f);
        atTheSide = atTheSide || place.x == 1.0f;
        last = place;
    }
    EXPECT_TRUE(between) << "the telescope jumped instead of sliding";
    EXPECT_EQ(last.x, 1.0f);
    EXPECT_EQ(last.y, 0.5f);
}

} // namespace
} // namespace kv
