// The timer core with a fake handler caller: firing, looping, clocks, names,
// removal from inside handlers, and the save record.
#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"
#include "core/timer/TimerCore.h"
#include "core/timer/TimerHandlerCaller.h"

#include "core/timer/TimerTestFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kv {
namespace {

// Stands in for the script side: it records each call and can run a function under the handler's
// name, which lets a test change the core in the middle of an update.
struct FakeCaller final : TimerHandlerCaller {
    std::vector<std::string> calls; // "handler:timer"
    std::map<std::string, std::function<void(TimerItem&)>> actions;
    void callHandler(const char* handler, TimerItem& timer) override
    {
        // Runs for each handler call in these tests: the core must mark the timer as being in its
        // handler before it calls out.
        EXPECT_TRUE(timer.inHandler);
        // Recorded before the action runs, so a handler that throws still leaves its entry.
        calls.push_back(std::string(handler) + ":" + timer.name);
        // Looked up with find because operator[] would insert an empty function, and calling that
        // throws.
        const auto found = actions.find(handler);
        if (found != actions.end())
            found->second(timer);
    }
};

using test::timerFrame;

struct TimerCoreTest : testing::Test {
    TimerCoreTest() { core.setCaller(&caller); }

    // Creates a timer with both a tick and a release handler, or returns null when the core
    // refuses the name. The core owns the timer, so the pointer is good only until the timer is
    // released.
    TimerItem* make(const char* name, double period, bool loop = false, bool realClock = false)
    {
        TimerItem* timer = core.create(name, period, nullptr, realClock);
        if (timer) {
            timer->loop = loop;
            EXPECT_TRUE(timer->setEvent(S_EVENT_ON_ACTION, "onTick"));
            EXPECT_TRUE(timer->setEvent(S_EVENT_ON_RELEASE, "onGone"));
        }
        return timer;
    }

    // The log and the caller are declared before the core so that they outlive it; the core's
    // destructor still logs leftover timers.
    ScopedLogger log;
    FakeCaller caller;
    TimerCore core;
};

TEST_F(TimerCoreTest, OneShotFiresOnceThenIsReleased)
{
    make("t", 1.0);
    core.update(timerFrame(0.5, 0.5));
    EXPECT_TRUE(caller.calls.empty());
    // The elapsed time is now exactly the period, and that is enough to fire.
    core.update(timerFrame(0.5, 0.5));
    EXPECT_EQ(caller.calls, (std::vector<std::string>{"onTick:t", "onGone:t"}));
    EXPECT_EQ(core.count(), 0);
}

TEST_F(TimerCoreTest, LoopFiresOncePerPeriodAndKeepsTheRest)
{
    TimerItem* timer = make("loop", 0.1, true);
    // 0.35 seconds hold three periods of 0.1. The 0.05 left over stays in elapsed and counts
    // towards the next firing.
    core.update(timerFrame(0.35, 0.35));
    EXPECT_EQ(caller.calls.size(), 3u);
    EXPECT_NEAR(timer->elapsed, 0.05, 1e-9);
    EXPECT_EQ(core.count(), 1);
}

// Far enough behind, subtracting a period does not even change the elapsed
// time; a script's field or a saved game can put a timer there.
TEST_F(TimerCoreTest, LoopFarBehindItsPeriodFiresAtMostTheCapAndDropsTheRest)
{
    // In the first case 1e300 - 1.0 is still 1e300 as a double, so a loop that only subtracts
    // would never end. In the second it would end, but after 1e9 / 0.001 = 1e12 calls.
    const struct {
        double elapsed;
        double period;
    } cases[] = {
        {1e300, 1.0},  // subtracting the period changes nothing
        {1e9, 0.001},  // a trillion periods behind
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.elapsed);
        caller.calls.clear();
        TimerItem* timer = make("behind", c.period, true);
        ASSERT_NE(timer, nullptr);
        // Set directly, so the timer is already overdue and an update with no time passing is
        // enough to fire it.
        timer->elapsed = c.elapsed;
        core.update(timerFrame(0.0, 0.0));
        EXPECT_EQ(caller.calls.size(), static_cast<size_t>(TimerCore::MAX_FIRINGS_PER_UPDATE));
        EXPECT_EQ(log->lastText().rfind("Timer [behind] is ", 0), 0u) << log->lastText();
        // What remains after the cap is less than one period, so the backlog does not carry over
        // to the next update.
        EXPECT_GE(timer->elapsed, 0.0);
        EXPECT_LT(timer->elapsed, c.period);
        // Frees the name "behind" for the next case.
        core.removeAll();
    }
}

TEST_F(TimerCoreTest, ZeroPeriodIsLoggedAndFiresOnceAtTheNextUpdate)
{
    // create logs the bad period but still makes the timer, which is then due at once, even in an
    // update of zero seconds.
    make("t", 0.0);
    EXPECT_EQ(log->lastText(), "Try to launch infinite timer loop [t] wrong period = 0.000000");
    core.update(timerFrame(0.0, 0.0));
    EXPECT_EQ(caller.calls, (std::vector<std::string>{"onTick:t", "onGone:t"}));
    EXPECT_EQ(core.count(), 0);
}

TEST_F(TimerCoreTest, ANotANumberPeriodStopsTheTimerInsteadOfFiringEveryFrame)
{
    TimerItem* timer = make("t", 1.0);
    // Set after create, so only update can notice it. Every ordered comparison with a NaN is
    // false, so a plain test of elapsed against period would not catch it.
    timer->period = std::nan("");
    core.update(timerFrame(0.5, 0.5));
    core.update(timerFrame(0.5, 0.5));
    // The release handler may or may not run; what must not appear is a tick.
    EXPECT_TRUE(caller.calls.empty() || caller.calls == std::vector<std::string>{"onGone:t"});
    EXPECT_EQ(core.count(), 0);
}

// The first argument of timerFrame is the game delta and the second the real one, and realClock
// decides which of them a timer adds up.
TEST_F(TimerCoreTest, GameClockTimersStandWhilePausedSystemTimersRun)
{
    make("game", 1.0);
    make("system", 1.0, false, true);
    core.update(timerFrame(0.0, 1.5)); // paused: the game delta is 0
    EXPECT_EQ(caller.calls, (std::vector<std::string>{"onTick:system", "onGone:system"}));
    EXPECT_NE(core.find("game"), nullptr);
}

TEST_F(TimerCoreTest, NamesAreUniqueAndCaseSensitive)
{
    ASSERT_NE(make("t", 1.0), nullptr);
    EXPECT_EQ(core.create("t", 2.0, nullptr, false), nullptr);
    EXPECT_EQ(log->lastText(), "Cannot create timer [t]. This identifier already in use");
    EXPECT_NE(make("T", 1.0), nullptr);
    EXPECT_EQ(core.count(), 2);
    int32_t index = -1;
    // "T" was created second, so it sits at index 1. find reports the index through its optional
    // second argument.
    EXPECT_EQ(core.find("T", &index), core.at(1));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(core.find("x"), nullptr);

    // A null name is accepted and replaced by a fixed text, so name can still be read.
    TimerItem* unnamed = core.create(nullptr, 1.0, nullptr, false);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_STREQ(unnamed->name, "ERROR TIMER!!!");
    const std::string longName(200, 'n');
    // Names are cut to 127 characters, which agrees with the record reader refusing a name of 128.
    EXPECT_EQ(std::strlen(core.create(longName.c_str(), 1.0, nullptr, false)->name), 127u);
}

TEST_F(TimerCoreTest, HandlersCannotBeReplacedOrEmpty)
{
    TimerItem* timer = make("t", 1.0);
    EXPECT_FALSE(timer->setEvent(S_EVENT_ON_ACTION, "other"));
    EXPECT_EQ(log->lastText(), "Can't set event TimerItem::[t].onAction = [other]: Already assigned to [onTick]");
    EXPECT_FALSE(timer->setEvent(S_EVENT_ON_PLAY, ""));
    // 24 and -1 lie just outside the range of event numbers. Setting them is refused, and getEvent
    // answers an empty string, not null, for a number out of range.
    EXPECT_FALSE(timer->setEvent(24, "x"));
    EXPECT_FALSE(timer->setEvent(-1, "x"));
    EXPECT_STREQ(timer->getEvent(S_EVENT_ON_ACTION), "onTick");
    EXPECT_STREQ(timer->getEvent(S_EVENT_ON_PLAY), "");
    EXPECT_STREQ(timer->getEvent(99), "");
}

TEST_F(TimerCoreTest, DeleteFromItsOwnHandlerRefusesStopWorks)
{
    make("t", 0.1, true);
    // Starts as true, so the check below also fails if the handler never ran.
    bool deleted = true;
    caller.actions["onTick"] = [&](TimerItem& timer) {
        deleted = core.remove_element("t");
        timer.stop();
    };
    // Three periods are due, but stop takes effect after the first tick, so the other two are not
    // fired. The release handler still runs.
    core.update(timerFrame(0.35, 0.35));
    EXPECT_FALSE(deleted);
    EXPECT_EQ(caller.calls, (std::vector<std::string>{"onTick:t", "onGone:t"})) << "stop ends the loop";
    EXPECT_EQ(core.count(), 0);
    EXPECT_FALSE(core.remove_element("t"));
    EXPECT_EQ(log->lastText(), " Cannot delete timer [t]. Timer with requested name not found");
}

TEST_F(TimerCoreTest, RemovingTimersInsideAHandlerFreesThemOnlyAfterwards)
{
    make("a", 1.0);
    make("b", 1.0);
    int32_t seen = 0;
    caller.actions["onTick"] = [&](TimerItem& timer) {
        // Takes the timers off the list at once, the running one included, but its memory must
        // last until the handler returns.
        core.removeAll();
        int32_t index = -1;
        core.find(timer.name, &index);
        EXPECT_EQ(index, -1) << "a removed timer is no longer found";
        // The list is empty by now, so index 0 is out of range and must do no harm.
        core.remove(0);
        // The timer is still alive: writing to it must be safe.
        timer.elapsed = 5.0;
        ++seen;
        EXPECT_EQ(core.create("a", 2.0, nullptr, false) != nullptr, true) << "its name is free again";
    };
    core.update(timerFrame(1.0, 1.0));
    EXPECT_EQ(seen, 1) << "the second timer was removed before its turn";
    // Only the timer made inside the handler is left; its period of 2.0 tells it apart from the
    // removed timer of the same name.
    ASSERT_EQ(core.count(), 1);
    EXPECT_EQ(core.at(0)->period, 2.0);
}

// Handlers that delete a neighbour or create twenty timers while the core
// deletes one timer, all of them, or lets them go at quit: the list stays
// whole and the timers that went are no longer found.
TEST_F(TimerCoreTest, HandlersThatChangeTheListWhileTimersGoLeaveItWhole)
{
    enum Walk { DELETE_ONE, DELETE_ALL, QUIT };
    struct Case {
        Walk walk;
        const char* handler;
        // Timers left after the update. Deleting one of three leaves 2; the handler then either
        // takes one more, leaving 1, or adds twenty, giving 22. In the other walks the timers made
        // by handlers have to go as well.
        int32_t left;
        const char* what;
    };
    const Case cases[] = {
        {DELETE_ONE, "deleteFirst", 1, "the last timer goes and its handler deletes the first"},
        {DELETE_ONE, "createTwenty", 22, "the last timer goes and its handler makes the list grow"},
        {DELETE_ALL, "deleteFirst", 0, "every timer goes"},
        {DELETE_ALL, "createTwenty", 0, "every timer goes"},
        {QUIT, "deleteFirst", 0, "at quit"},
        {QUIT, "createTwenty", 0, "at quit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", " + c.handler);
        // Timers left by the previous case go while their old release handlers are still
        // installed, so the recorded calls and actions are cleared after this and not before.
        core.removeAll();
        caller.calls.clear();
        caller.actions.clear();
        caller.actions["deleteFirst"] = [this](TimerItem&) { (void)core.remove_element("first"); };
        caller.actions["createTwenty"] = [this](TimerItem&) {
            // create answers null for a name in use, so each run of this handler needs the timers
            // of an earlier run to be gone already.
            for (int i = 1; i <= 20; ++i)
                EXPECT_NE(core.create(("made" + std::to_string(i)).c_str(), 5.0, nullptr, false), nullptr);
        };
        for (const char* name : {"first", "middle", "last"}) {
            // Made without the make helper, which would already have assigned a release handler,
            // and an assigned handler cannot be replaced.
            TimerItem* timer = core.create(name, 5.0, nullptr, false);
            ASSERT_TRUE(timer);
            EXPECT_TRUE(timer->setEvent(S_EVENT_ON_RELEASE, c.handler));
        }
        int32_t last = -1;
        ASSERT_TRUE(core.find("last", &last));
        switch (c.walk) {
        case DELETE_ONE: core.remove(last); break;
        case DELETE_ALL: core.removeAll(); break;
        case QUIT: core.release(); break;
        }
        // A stopped timer goes at the next update, with its release handler.
        core.update(timerFrame(0.1, 0.1));
        // The periods of 5 seconds are far from due after 0.1, so the count changes only through
        // the removals and their handlers.
        EXPECT_EQ(core.count(), c.left);
        EXPECT_EQ(core.find("last"), nullptr);
        EXPECT_EQ(core.find("middle") != nullptr, c.walk == DELETE_ONE);
    }
}

TEST_F(TimerCoreTest, AHandlerStoppingItsLoopByPeriodEndsTheLoop)
{
    make("t", 0.1, true);
    caller.actions["onTick"] = [](TimerItem& timer) { timer.period = 0.0; };
    // Ten seconds hold a hundred periods of 0.1, yet there is one tick: the period is looked at
    // again after each handler, and 0 ends the loop.
    core.update(timerFrame(10.0, 10.0));
    EXPECT_EQ(caller.calls, (std::vector<std::string>{"onTick:t", "onGone:t"}));
}

TEST_F(TimerCoreTest, HandlerExceptionsAreCaughtAndLogged)
{
    make("t", 1.0);
    // An int is thrown, which carries no message, so the log says Unknown.
    caller.actions["onTick"] = [](TimerItem&) { throw 1; };
    core.update(timerFrame(1.0, 1.0));
    EXPECT_EQ(log->record(log->recordCount() - 1).text, "Exception onTick(TimerItem* [t]): Unknown");
}

TEST_F(TimerCoreTest, TheRecordRoundTrips)
{
    TimerItem* first = make("first", 2.0, true);
    first->elapsed = 0.75;
    EXPECT_TRUE(first->setEvent(S_EVENT_ON_PLAY, "onPlay"));
    // The two timers differ in loop, clock, user text and handlers, so a part saved for the wrong
    // timer would show.
    core.create("second", 3.0, "user text", true);
    MemoryStream stream;
    const int32_t written = core.write(stream);
    ASSERT_GT(written, 0);
    EXPECT_EQ(written, stream.size());

    stream.setPosition(0);
    TimerCore restored;
    // read answers the number of bytes it used, which must equal what write reported.
    EXPECT_EQ(restored.read(stream), written);
    ASSERT_EQ(restored.count(), 2);
    const TimerItem* a = restored.find("first");
    const TimerItem* b = restored.find("second");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->elapsed, 0.75);
    EXPECT_EQ(a->period, 2.0);
    EXPECT_TRUE(a->loop);
    EXPECT_FALSE(a->realClock);
    EXPECT_STREQ(a->getEvent(S_EVENT_ON_ACTION), "onTick");
    EXPECT_STREQ(a->getEvent(S_EVENT_ON_PLAY), "onPlay");
    EXPECT_STREQ(b->userData, "user text");
    EXPECT_TRUE(b->realClock);
    EXPECT_EQ(b->period, 3.0);
    // Both cores are emptied so that their destructors have no leftover timers to report.
    restored.removeAll();
    core.removeAll();
}

// A stream holding the given bytes.
MemoryStream streamOf(const std::vector<uint8_t>& bytes)
{
    MemoryStream stream;
    // An empty vector's data() may be null, so nothing is written for it.
    if (!bytes.empty()) {
        EXPECT_GE(stream.write(bytes.data(), static_cast<int32_t>(bytes.size())), 0);
    }
    stream.setPosition(0);
    return stream;
}

TEST(TimerCoreRead, MalformedRecordsAreRefused)
{
    ScopedLogger log;
    // The count 1 in four bytes, low byte first, then the name length 1 in two bytes and the name
    // itself.
    std::vector<uint8_t> oneTimer = {1, 0, 0, 0, 1, 0, 't'};
    // Zeros for the 512 bytes of user text, elapsed and period at 8 bytes each, 3 more bytes, and
    // 48 bytes of handler name lengths, two bytes for each. The period of 0 is accepted when read.
    oneTimer.resize(oneTimer.size() + 512 + 16 + 3 + 48, 0);
    std::vector<uint8_t> longName = {1, 0, 0, 0, 128, 0};
    longName.resize(longName.size() + 128 + 512 + 16 + 3 + 48, 'x');
    std::vector<uint8_t> truncated = oneTimer;
    truncated.resize(truncated.size() - 10);
    std::vector<uint8_t> hugeSlot = oneTimer;
    // Turns the first handler name length into 65535, far more than the bytes that follow.
    hugeSlot[hugeSlot.size() - 48] = 0xFF;
    hugeSlot[hugeSlot.size() - 47] = 0xFF;
    // count, name length, name, user data, elapsed, then the period
    std::vector<uint8_t> nanPeriod = oneTimer;
    // The period starts at offset 4 + 2 + 1 + 512 + 8 = 527. Its two highest bytes become 7F F8,
    // which makes the double a NaN.
    nanPeriod[4 + 2 + 1 + 512 + 8 + 6] = 0xF8;
    nanPeriod[4 + 2 + 1 + 512 + 8 + 7] = 0x7F;
    struct Case {
        std::vector<uint8_t> bytes;
        bool accepted;
        const char* what;
    };
    // Read low byte first, the bytes 00 00 00 10 are a count of 268435456, which must be refused
    // against the size of the stream.
    const Case cases[] = {
        {oneTimer, true, "a well-formed timer"},
        {{}, false, "no count"},
        {{1, 0}, false, "a cut count"},
        {{0xFF, 0xFF, 0xFF, 0xFF}, false, "a negative count"},
        {{0x00, 0x00, 0x00, 0x10}, false, "a count beyond the stream"},
        {longName, false, "a name of 128 characters"},
        {truncated, false, "a record cut short"},
        {hugeSlot, false, "a handler name longer than the stream"},
        {nanPeriod, false, "a period that is not a number"},
    };
    for (const Case& c : cases) {
        MemoryStream stream = streamOf(c.bytes);
        TimerCore core;
        const int32_t result = core.read(stream);
        EXPECT_EQ(result >= 0, c.accepted) << c.what;
        if (c.accepted) {
            EXPECT_EQ(core.count(), 1) << c.what;
            EXPECT_STREQ(core.find("t")->name, "t");
            core.removeAll();
        }
    }
}

TEST(TimerCoreRelease, LeftoverTimersAreReported)
{
    ScopedLogger log;
    {
        // The inner block destroys the core while the log is still there to receive the report,
        // which lists each leftover by index and name.
        TimerCore core;
        core.create("left", 1.0, nullptr, false);
    }
    EXPECT_EQ(log->lastText(), "\t0: [left]");
}

} // namespace
} // namespace kv
