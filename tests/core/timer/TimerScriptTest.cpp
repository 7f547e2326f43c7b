// The timer classes from Lua: timersAPI, a core's create/get/test/delete,
// Timer's members, handlers called by name with the timer, and freed timers.
#include "core/log/Logger.h"
#include "core/script/LuaTestState.h"
#include "core/timer/LuaTimerCaller.h"
#include "core/timer/TimerCore.h"
#include "core/timer/TimerCoreAPI.h"

#include "core/timer/TimerTestFrame.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

using test::timerFrame;

// Two cores, one global and one for a scene, share a caller that runs handlers in a Lua state. The
// functions given to the caller and the API read blocked and hasScene at the time of the call, so
// a test can switch them halfway.
struct TimerScriptTest : testing::Test {
    TimerScriptTest()
    {
        global.setCaller(&caller);
        scene.setCaller(&caller);
        api.registerScript(lua.L());
    }
    ~TimerScriptTest() override
    {
        // Release handlers run in Lua, so the timers are removed here, before any member is
        // destroyed.
        global.removeAll();
        scene.removeAll();
    }

    // The log, the Lua state and the caller come before the cores, so they are destroyed after
    // them.
    ScopedLogger log;
    test::LuaTestState lua;
    bool blocked = false;
    bool hasScene = false;
    LuaTimerCaller caller{{[this] { return lua.L(); }, [this] { return blocked; }, {}}};
    TimerCore global;
    TimerCore scene;
    // Answers null while there is no scene, which Lua sees as nil.
    TimerCoreAPI api{global, [this] { return hasScene ? &scene : nullptr; }};
};

// A piece of Lua and the text form of what it returns, such as "nil" or "true".
struct TimerScriptCase {
    const char* code;
    const char* expected;
    const char* what;
};

TEST_F(TimerScriptTest, MembersAnswerFromLua)
{
    // The cases run in order on the same core and build on each other: 'a' is taken because an
    // earlier case made it, and the count of 3 is a, b and s.
    const TimerScriptCase cases[] = {
        {"return timersAPI:classof()", "TimerCoreAPI", "the global object"},
        {"return timersAPI:getGlobal():classof()", "TimerCore", "a core's class"},
        {"return timersAPI:get()", "nil", "no scene yet"},
        {"local t = timersAPI:getGlobal():create('a', 2) return t:classof() .. t:id() .. t.period", "Timera2",
         "create gives a timer"},
        {"return timersAPI:getGlobal():create('a', 2)", "nil", "a taken name"},
        {"return timersAPI:getGlobal():create('b', 1, 'note'):user_data()", "note", "user text"},
        {"return timersAPI:getGlobal():create_system('s', 1).period", "1", "a system timer"},
        {"return timersAPI:getGlobal():test('a')", "true", "test finds it"},
        {"return timersAPI:getGlobal():test('A')", "false", "names are case-sensitive"},
        {"return timersAPI:getGlobal():count()", "3", "count"},
        {"return timersAPI:getGlobal():get('zz')", "nil", "get of a missing timer"},
        {"local t = timersAPI:getGlobal():get('a') t.loop = true t.elapsed = 0.5 return tostring(t.loop) .. t.elapsed",
         "true0.5", "properties written and read"},
        {"local t = timersAPI:getGlobal():get('a') return tostring(t:setEvent(6, 'tick')) .. t:getEvent(6)",
         "truetick", "a handler set and read"},
        {"return timersAPI:getGlobal():get('a'):setEvent(6, 'other')", "false", "a handler is not replaced"},
        {"local t = timersAPI:getGlobal():get('b') t:set(4, 'x') return t.period .. t:user_data()", "4x",
         "set restarts with new text"},
        {"return timersAPI:getGlobal():delete('b')", "true", "delete stops"},
        {"return timersAPI:getGlobal():delete('nope')", "false", "delete of a missing timer"},
        {"timersAPI:getGlobal().debug = true return timersAPI:getGlobal().debug", "true", "the debug flag"},
    };
    for (const TimerScriptCase& c : cases)
        EXPECT_EQ(lua.eval(c.code), c.expected) << c.what << "\n  code: " << c.code;
    EXPECT_EQ(global.find("s")->realClock, true);
    // delete only stops the timer, by setting its period to -1. It stays in the list until an
    // update, so it can still be found here.
    EXPECT_EQ(global.find("b")->period, -1.0);
    hasScene = true;
    EXPECT_EQ(lua.eval("return timersAPI:get():create('x', 1):id()"), "x");
    EXPECT_NE(scene.find("x"), nullptr);
}

TEST_F(TimerScriptTest, HandlersRunByNameWithTheTimer)
{
    // Event 6 is the tick and 15 the release. The global l2 keeps a reference to the looping timer
    // for use after that timer is gone.
    ASSERT_EQ(lua.run(R"(
        fired, released = {}, {}
        function tick(t) fired[#fired + 1] = t:id() .. ':' .. t:user_data() end
        function gone(t) released[#released + 1] = t:id() end
        local t = timersAPI:getGlobal():create('once', 1, 'u')
        t:setEvent(6, 'tick') t:setEvent(15, 'gone')
        local l = timersAPI:getGlobal():create('loop', 0.1)
        l.loop = true l:setEvent(6, 'tick')
        l2 = l
    )"),
              "");
    // 'loop' fires three times and keeps 0.05, while 'once' has reached only 0.35 of its 1 second.
    global.update(timerFrame(0.35, 0.35));
    EXPECT_EQ(lua.eval("return table.concat(fired, ',')"), "loop:,loop:,loop:");
    global.update(timerFrame(0.65, 0.65));
    EXPECT_EQ(lua.eval("return released[1]"), "once");
    // 3 ticks from the first update, 7 from the 0.05 + 0.65 seconds of the loop, and 1 from
    // 'once'.
    EXPECT_EQ(lua.eval("return #fired"), "11");
    EXPECT_EQ(global.count(), 1);

    global.removeAll();
    // eval puts "error: " before a Lua error, so this checks that the read failed inside Lua.
    EXPECT_EQ(lua.eval("return l2.period").rfind("error: ", 0), 0u) << "a freed timer is an error, not a crash";

    blocked = true;
    EXPECT_EQ(lua.run("local t = timersAPI:getGlobal():create('b', 1) t:setEvent(6, 'tick')"), "");
    // The new timer is due in this update, so only the block keeps the count at 11.
    global.update(timerFrame(1, 1));
    EXPECT_EQ(lua.eval("return #fired"), "11") << "blocked events call nothing";
}

TEST_F(TimerScriptTest, DeleteInsideItsHandlerRefusesButStopWorks)
{
    ASSERT_EQ(lua.run(R"(
        function tick(t)
            answer = timersAPI:getGlobal():delete('t')
            t:stop()
        end
        function fail(t) error('broken') end
        local t = timersAPI:getGlobal():create('t', 0.5) t.loop = true t:setEvent(6, 'tick')
        timersAPI:getGlobal():create('f', 0.5):setEvent(6, 'fail')
    )"),
              "");
    global.update(timerFrame(0.5, 0.5));
    // A handler that never ran would leave the answer at nil, so "false" also proves the call.
    EXPECT_EQ(lua.eval("return answer"), "false");
    // Both timers are gone: 't' because it was stopped, and 'f' because a one-shot timer is
    // released even when its handler fails.
    EXPECT_EQ(global.count(), 0);
    // The whole log is searched, because the error need not be the last record.
    bool sawError = false;
    for (int32_t i = 0; i < log->recordCount(); ++i)
        sawError = sawError || log->record(i).text.rfind("Exception fail(TimerItem* [f]):", 0) == 0;
    EXPECT_TRUE(sawError) << "a Lua error in a handler is logged";
}

TEST_F(TimerScriptTest, ZeroPeriodFromLuaIsLogged)
{
    // No update is needed: the message comes from create itself, and the script gets no error.
    EXPECT_EQ(lua.run("timersAPI:getGlobal():create('t', 0)"), "");
    EXPECT_EQ(log->lastText(), "Try to launch infinite timer loop [t] wrong period = 0.000000");
}

} // namespace
} // namespace kv
