// Posting, dispatching and calling script events through the engine.
#include "core/script/ScriptTestSupport.h"
#include "core/script/bind/Module.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

using Texts = std::vector<std::string>;

// Posts events by handler name and compares what the Lua handlers append to the global "ran" with
// the expected order. post queues an event, dispatchEvents runs the queue up to a limit of fifty,
// and callEventNow calls a handler at once without the queue. Errors of a queued event show up in
// the log at dispatch, so the tests read the log after it. The handlers' line breaks matter,
// because expected errors name lines of main.lua.
const char* const HANDLERS = "ran = ''\n"
                             "function mark(tag) ran = ran .. tag .. ' ' end\n"
                             "function chain(n)\n"
                             "  mark('c' .. n)\n"
                             "  if tonumber(n) < 3 then sendEvent('chain', n + 1) end\n"
                             "end\n"
                             "function forever() mark('f') sendEvent('forever') end\n"
                             "function args(...) ran = table.concat({...}, ',') end\n"
                             "function length(text) ran = tostring(#text) end\n"
                             "function boom() error('bad') end\n"
                             "function loading() ran = ran .. tostring(loadEnabled()) .. ' ' end\n";

struct Dispatch : testing::Test {
    Dispatch()
    {
        // Lets a handler read the host's flag while it runs, which the test could not see from
        // outside. Binding it after the script has loaded is enough, as Lua looks up the global
        // only when the handler calls it.
        bind::Module(lua.L()).function("loadEnabled", [this]() { return lua.host.load; });
    }

    // The argument pointers need to live only for this call: tests pass the c_str() of temporaries
    // and dispatch later, so the event has to keep copies of the texts.
    void post(const char* name, std::vector<const char*> arguments = {})
    {
        ScriptEvent event(name);
        for (const char* argument : arguments)
            EXPECT_TRUE(event.addArg(argument));
        EXPECT_TRUE(lua.engine().postEvent("test event", event));
    }

    test::ScriptEngineFixture lua{HANDLERS};
};

// Of sixty events, 0 to 49 run in the first dispatch and ten stay queued. The second dispatch
// takes 50 to 59, so the limit delays events but does not drop them.
TEST_F(Dispatch, AtMostFiftyEventsRunPerDispatchInPostingOrder)
{
    for (int i = 0; i < 60; ++i)
        post("mark", {std::to_string(i).c_str()});
    lua.engine().dispatchEvents();
    std::string first50;
    for (int i = 0; i < 50; ++i)
        first50 += std::to_string(i) + " ";
    EXPECT_EQ(lua.global("ran"), first50);
    EXPECT_EQ(lua.engine().events().count(), 10);
    lua.run("ran = ''");
    lua.engine().dispatchEvents();
    EXPECT_EQ(lua.global("ran"), "50 51 52 53 54 55 56 57 58 59 ");
    EXPECT_TRUE(lua.engine().events().empty());
}

// An event posted by a handler goes to the end of the queue: chain 1 posts chain 2 behind "m",
// which gives c1 m c2 c3 in one dispatch.
TEST_F(Dispatch, EventsPostedMeanwhileRunInTheSameDispatchUpToFifty)
{
    post("chain", {"1"});
    post("mark", {"m"});
    lua.engine().dispatchEvents();
    EXPECT_EQ(lua.global("ran"), "c1 m c2 c3 ");

    lua.run("ran = ''");
    post("forever");
    lua.engine().dispatchEvents();
    // Each run adds "f ", two characters, so 100 characters are fifty runs. Without the limit a
    // handler that posts itself would keep the dispatch from ending.
    EXPECT_EQ(lua.global("ran").size(), 100u) << "fifty runs";
    EXPECT_EQ(lua.engine().events().count(), 1) << "the fiftieth run's post waits";
}

TEST_F(Dispatch, EachEventRunsWithLoadingEnabledAndTheFlagIsRestored)
{
    post("loading");
    post("loading");
    lua.engine().dispatchEvents();
    EXPECT_EQ(lua.global("ran"), "true true ");
    EXPECT_FALSE(lua.host.load);
    // With the flag set beforehand, it must still be set afterwards: dispatch puts back the old
    // value instead of clearing it.
    lua.host.load = true;
    post("loading");
    lua.engine().dispatchEvents();
    EXPECT_TRUE(lua.host.load);
}

TEST_F(Dispatch, ArgumentsArriveAsTextsCutTo127AndAtMostFive)
{
    post("args", {"1", "2", "3", "4", "5"});
    lua.engine().dispatchEvents();
    EXPECT_EQ(lua.global("ran"), "1,2,3,4,5");

    lua.mark();
    // addArg and postEvent both accept the sixth argument; the event is refused only at dispatch,
    // and "ran" keeps the text of the earlier call.
    post("args", {"1", "2", "3", "4", "5", "6"});
    lua.engine().dispatchEvents();
    EXPECT_EQ(lua.global("ran"), "1,2,3,4,5") << "six arguments: not called";
    EXPECT_EQ(lua.logTexts(), Texts{"Invalid test event [args('1', '2', '3', '4', '5', '6');]: Args count is to big"});

    const std::string longText(200, 'w');
    post("length", {longText.c_str()});
    lua.engine().dispatchEvents();
    // An argument of 200 characters reaches Lua as its first 127.
    EXPECT_EQ(lua.global("ran"), "127");
}

TEST_F(Dispatch, FailuresAreLoggedAtDispatchNotAtPosting)
{
    post("missing");
    post("boom");
    post("boom", {"x"});
    ScriptEvent unnamed;
    EXPECT_TRUE(lua.engine().postEvent("test event", unnamed));
    EXPECT_TRUE(lua.logTexts().empty());
    lua.engine().dispatchEvents();
    EXPECT_EQ(lua.logTexts(), (Texts{
                                  "Can't call undefined script function [missing]",
                                  "Exception test event(boom();): main.lua:12 > main.lua:12: bad",
                                  "Exception test event(boom('x');): main.lua:12: bad",
                                  "Can't call NULL Lua function",
                              }));
    EXPECT_EQ(lua_gettop(lua.L()), 0);
}

TEST_F(Dispatch, BlockedEventsAreRefusedButCallEventNowStillCalls)
{
    lua.context.setEventsBlocked(true);
    // postEvent answers true here as well, as post checks, though the event is not queued; only
    // the empty queue and the log show the refusal.
    post("mark", {"a"});
    EXPECT_TRUE(lua.engine().events().empty());
    EXPECT_EQ(lua.logTexts(), Texts{"SCRIPT: event [mark('a');] blocked: disabled by engine at this time"});

    ScriptEvent now("mark");
    EXPECT_TRUE(now.addArg("now"));
    EXPECT_TRUE(lua.engine().callEventNow("direct", now));
    // callEventNow writes its label into the caller's event.
    EXPECT_STREQ(now.label(), "direct");
    EXPECT_EQ(lua.global("ran"), "now ");

    ScriptEvent failing("boom");
    // False because the handler raised an error, not because events are blocked.
    EXPECT_FALSE(lua.engine().callEventNow("direct", failing));
}

TEST_F(Dispatch, PostEventTextQueuesAHandlerName)
{
    lua.engine().postEventText("");
    lua.engine().postEventText(nullptr);
    EXPECT_TRUE(lua.engine().events().empty());
    EXPECT_TRUE(lua.logTexts().empty());
    lua.engine().postEventText("mark");
    ASSERT_EQ(lua.engine().events().count(), 1);
    EXPECT_STREQ(lua.engine().events().at(0).label(), "");
    EXPECT_EQ(lua.engine().events().at(0).callText(), "mark();");
}

// The broken source makes initialize fail, yet main.lua still loads and its function can be
// called. The simpler handler logs "Lua PCall failed" and passes the error value on unchanged.
// error('bad', 0) adds no position, so the text ends in plain "bad".
TEST(DispatchBeforeStart, TheFirstErrorHandlerKeepsTheErrorValue)
{
    ScopedLogger log;
    test::FakeScriptHost host;
    host.files = {{"main.lua", "function boom() error('bad', 0) end\n"}, {"broken.lua", "function ("}};
    ScriptContext context(host);
    EXPECT_FALSE(context.engine().initialize()) << "a broken source keeps the error decorator out";
    const int32_t first = log->recordCount();
    ScriptEvent event("boom");
    EXPECT_FALSE(context.engine().callEventNow("early", event)) << "the handler raised";
    EXPECT_EQ(test::logTextsSince(log.get(), first), (Texts{"Lua PCall failed", "Exception early(boom();): bad"}));
}

} // namespace
} // namespace kv
