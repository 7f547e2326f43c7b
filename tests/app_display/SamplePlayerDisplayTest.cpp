// The sample game in a real X window (run under xvfb-run by the test script)
// while xdotool plays the player's turn, both of its parts, in one run of the
// tour. In the mouse's part it turns the wheel, types and clicks: the
// Observer camera moves with the wheel, W and the left button post their
// texts, and F5 then K rebind the hint. In the telescope's part it holds the
// arrow keys: the telescope, the main character with a position controller
// held to a metre along x and half a metre up, slides right to its limit and
// stays there while Right is still held and Up raises it to its own limit.
// Esc then ends the demo. Each input is sent once the game's log shows it is
// ready for it and the game has taken the one before, and each key goes up
// once the telescope stands where it should, so a loaded machine makes the
// test slower, never red. An input the game has not taken a few seconds
// after it was sent is sent again: on a loaded machine a click or a key tap
// is now and then lost on its way, and every input here may be taken twice
// without changing what the steps read. (GameInputWindow shows the cursor.)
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
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <span>
#include <string>
#include <thread>
#include <vector>
#include <gtest/gtest.h>

namespace kv {
namespace {

constexpr const char* MOUSE_TURN_OVER = "log():demo: the player's turn is over, all done";
constexpr const char* TELESCOPE_TURN = "demo: the telescope's turn: the arrow keys slide it";
constexpr const char* TELESCOPE_AT = "log():demo: the telescope stands at ";

// Focuses the game's window, puts the pointer inside it, then `actions`.
bool overTheWindow(const std::vector<std::string>& actions)
{
    std::vector<std::string> command = {"windowfocus", "%1", "mousemove", "--window", "%1", "300", "300"};
    command.insert(command.end(), actions.begin(), actions.end());
    return test::xdotoolOnTheWindow(command);
}

// Focuses the game's window, then `actions` (keys go to the focused window).
bool telescopeKeys(const std::vector<std::string>& actions)
{
    std::vector<std::string> command = {"windowfocus", "%1"};
    command.insert(command.end(), actions.begin(), actions.end());
    return test::xdotoolOnTheWindow(command);
}

// How long an input may go untaken before it is sent again, and how often
// it is sent before the wait for its answer is the generous one.
constexpr std::chrono::seconds RESEND_AFTER {4};
constexpr int SENDS = 3;

enum class Sent { TAKEN, UNANSWERED, NO_WINDOW };

// Sends an input until `taken` holds of the log (see the file's comment).
Sent sendUntilTaken(const test::LogWatch& watch, const std::string& what, const std::function<bool()>& send,
    const std::function<bool(const std::string&)>& taken)
{
    for (int sends = 1; sends <= SENDS; ++sends) {
        if (!send()) {
            // The first input may have been taken and have closed the
            // window (Esc): its answer is still on its way.
            if (sends == 1)
                return Sent::NO_WINDOW;
            return watch.waitFor(taken) ? Sent::TAKEN : Sent::UNANSWERED;
        }
        if (watch.waitFor(taken, sends == SENDS ? test::LogWatch::GENEROUS_LIMIT : RESEND_AFTER))
            return Sent::TAKEN;
        std::printf("Not taken within %lld s, sent again: %s\n", static_cast<long long>(RESEND_AFTER.count()),
            what.c_str());
    }
    return Sent::UNANSWERED;
}

// One input of the turn, and the words in the log that show it was taken.
struct Step {
    std::vector<std::string> actions;
    const char* answer;
};

// Sends each step's input through `send` once the step before was answered,
// the first answer looked for at or after `from`; the reason it stopped, or
// "" when every step was taken.
std::string takeSteps(const test::LogWatch& watch, std::span<const Step> steps,
    bool (*send)(const std::vector<std::string>&), size_t from)
{
    for (const Step& step : steps) {
        size_t found = std::string::npos;
        const Sent sent = sendUntilTaken(watch, step.answer, [&] { return send(step.actions); },
            [&](const std::string& log) {
                found = log.find(step.answer, from);
                return found != std::string::npos;
            });
        if (sent == Sent::NO_WINDOW)
            return "no window to send the input to";
        if (sent == Sent::UNANSWERED)
            return std::string("no \"") + step.answer + "\"";
        from = found + std::char_traits<char>::length(step.answer);
    }
    return "";
}

// The mouse's part of the player's turn, step by step; the reason it
// stopped, or "" when every step was taken.
std::string playTheMousePart(const test::LogWatch& watch)
{
    const size_t turn = watch.waitForText("demo: your turn:");
    if (turn == std::string::npos)
        return "the player's turn never came";
    // One wheel step at a time until the camera has moved far enough for the
    // demo to log it; each step waits for the demo to have taken it.
    for (int step = 0; step < 40 && watch.count("demo: the wheel moved the camera to ", turn) == 0; ++step) {
        const size_t scrolled = watch.count("demo: button onScroll", turn);
        const Sent sent = sendUntilTaken(watch, "a wheel step", [] { return overTheWindow({"click", "4"}); },
            [&](const std::string&) { return watch.count("demo: button onScroll", turn) > scrolled; });
        if (sent == Sent::NO_WINDOW)
            return "no window to send the wheel to";
        if (sent == Sent::UNANSWERED)
            return "a wheel step was not taken";
    }
    if (watch.count("demo: the wheel moved the camera to ", turn) == 0)
        return "the wheel did not move the camera";
    const Step steps[] = {
        {{"key", "w"}, "demo: button onBtnFwDown"},
        {{"click", "1"}, "demo: action at "},
        {{"key", "F5"}, "demo: press a key for the hint"},
        {{"key", "k"}, "demo: the hint's second key is "},
    };
    return takeSteps(watch, steps, overTheWindow, turn);
}

// The telescope's part of the turn, step by step; the reason it stopped, or
// "" when every step was taken.
std::string slideTheTelescope(const test::LogWatch& watch)
{
    // Every input of the mouse's part was taken: its part ends at once.
    size_t from = watch.waitForText(TELESCOPE_TURN);
    if (from == std::string::npos)
        return "the telescope's turn never came";
    const Step steps[] = {
        {{"keydown", "Right"}, "demo: the telescope stands at x 1.00 y 0.00"},
        // Right stays held: the telescope stays at its limit while it rises.
        {{"keydown", "Up"}, "demo: the telescope stands at x 1.00 y 0.50"},
        {{"keyup", "Up", "Right"},
            "demo: the telescope's turn is over, it stands at x 1.00 y 0.50, the cube is the main character again"},
        // The Observer camera's Esc ends the demo.
        {{"key", "Escape"}, "demo: Esc opens the main menu"},
    };
    const std::string stopped = takeSteps(watch, steps, telescopeKeys, from);
    // Keys left down would keep the telescope's turn going.
    if (!stopped.empty())
        (void)telescopeKeys({"keyup", "Up", "Right"});
    return stopped;
}

// Both parts of the turn, one after the other.
std::string playTheTurn(const test::LogWatch& watch)
{
    if (std::string stopped = playTheMousePart(watch); !stopped.empty())
        return stopped;
    return slideTheTelescope(watch);
}

// The one run of the game that both tests read: it takes the tour's time to
// the player's turn, the larger part of a run.
const test::SampleUnderXRun& turnPlayedUnderX()
{
    static const test::SampleUnderXRun run = test::runSampleUnderX(playTheTurn);
    return run;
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

TEST(SamplePlayerWindow, TheWheelMovesTheCameraAndKeysAndClicksPostTheirTexts)
{
    if (const std::string why = test::sampleUnderXUnavailable(); !why.empty())
        GTEST_SKIP() << why;
    const test::SampleUnderXRun& run = turnPlayedUnderX();
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string& log = run.log;
    EXPECT_EQ(run.stopped, "") << log;
    EXPECT_TRUE(test::inOrder(test::logLines(log), {MOUSE_TURN_OVER})) << log;
}

TEST(SamplePlayerWindow, TheArrowKeysSlideTheTelescopeToItsLimitsAndNoFurther)
{
    if (const std::string why = test::sampleUnderXUnavailable(); !why.empty())
        GTEST_SKIP() << why;
    const test::SampleUnderXRun& run = turnPlayedUnderX();
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string& log = run.log;
    ASSERT_EQ(run.stopped, "") << log;
    // The telescope's part starts once the mouse's part is over.
    EXPECT_TRUE(test::inOrder(test::logLines(log),
        {MOUSE_TURN_OVER, "log():demo: the telescope gets a Controller true, limits 1 0.5 0, placed true",
            "log():demo: button onBtnStepRightDown", "log():demo: button onBtnFwDown",
            "log():demo: the telescope's turn is over, it stands at x 1.00 y 0.50, the cube is the main character "
            "again",
            "log():demo: Esc opens the main menu, which ends the demo"}))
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
