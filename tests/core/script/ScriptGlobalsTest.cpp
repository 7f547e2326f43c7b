// The global functions msg, dbg, log, console, sendEvent and call.
#include "core/script/ScriptTestSupport.h"
#include "support/AllocationFailure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kv {
namespace {

using Texts = std::vector<std::string>;

// The fixture puts two lines of its own before this text, so boom, on the third line here, is
// reported as main.lua:5. The __tostring of odd returns a table instead of a string, which makes
// any conversion of odd to text fail.
const char* const SCRIPT = "function join(a, b) return a .. '+' .. b end\n"
                           "function nothing() end\n"
                           "function boom() error('bad') end\n"
                           "function length(text) return #text end\n"
                           "odd = setmetatable({}, {__tostring = function() return {} end})\n";

// One script run: the debug flags the host reports, the code, and the exact log texts expected,
// where an empty list means that nothing may be logged.
struct LogCase {
    uint32_t flags;
    const char* code;
    Texts expected;
    const char* what;
};

TEST(ScriptGlobals, DiagnosticFunctionsJoinTheirArgumentsAndLogUnderTheirFlag)
{
    const uint32_t msgFlag = DEBUG_ENABLE_SCRIPT_MSG;
    const uint32_t logFlag = DEBUG_ENABLE_SCRIPT_LOG_MSG;
    // The two flags are tested apart and together, so a function that looked at the wrong one
    // would show up. The three cases with odd expect only the failure text, so nothing joined
    // before the bad argument reaches the log.
    const LogCase cases[] = {
        {msgFlag, "msg(1, nil, true)", {"msg(): 1niltrue"}, "msg joins tostring of each argument"},
        {0, "msg(1, nil, true)", {}, "msg writes nothing without its flag"},
        {msgFlag, "msg()", {"msg(): "}, "msg without arguments"},
        {msgFlag, "msg('%s%n%d')", {"msg(): %s%n%d"}, "texts are never used as a format"},
        {msgFlag | logFlag, "dbg('x', 1)", {}, "dbg never writes"},
        {logFlag, "log('a', 2)", {"log():a2"}, "log has no blank after its prefix"},
        {msgFlag, "log('a')", {}, "log needs its own flag"},
        {logFlag, "console('a', 'b')", {"ab"}, "console has no prefix"},
        {msgFlag, "msg('a', odd, 'b')", {" `tostring' must return a string to `msg'"}, "a bad tostring stops msg"},
        {0, "dbg(odd)", {" `tostring' must return a string to `dbg'"}, "the failure is logged without the flag"},
        {logFlag, "console(odd)", {" `tostring' must return a string to `console'"}, "console names itself"},
    };
    for (const LogCase& c : cases) {
        // A new engine for each case keeps log records and globals of one case out of the next.
        test::ScriptEngineFixture lua(SCRIPT);
        lua.host.flags = c.flags;
        lua.mark();
        // The run itself must succeed even for odd: a failed conversion is logged and does not
        // raise a script error.
        EXPECT_EQ(lua.run(c.code), "") << c.what;
        EXPECT_EQ(lua.logTexts(), c.expected) << c.what;
    }
}

TEST(ScriptGlobals, DiagnosticsLogOnTheirChannels)
{
    test::ScriptEngineFixture lua(SCRIPT);
    lua.host.flags = DEBUG_ENABLE_SCRIPT_MSG | DEBUG_ENABLE_SCRIPT_LOG_MSG;
    lua.mark();
    ASSERT_EQ(lua.run("msg('m') log('l') console('c') msg(odd)"), "");
    // The count is asserted first because the lines below read records first to first + 3, in the
    // order of the four calls.
    ASSERT_EQ(lua.log->recordCount(), lua.first + 4);
    EXPECT_EQ(lua.log->record(lua.first).channel, LOG_CHANNEL_SCRIPTS);
    EXPECT_EQ(lua.log->record(lua.first).kind, LOG_INFO);
    EXPECT_EQ(lua.log->record(lua.first + 1).channel, LOG_CHANNEL_CONSOLE);
    EXPECT_EQ(lua.log->record(lua.first + 2).channel, LOG_CHANNEL_CONSOLE);
    EXPECT_EQ(lua.log->record(lua.first + 3).kind, LOG_ERROR);
}

TEST(ScriptGlobals, SendEventQueuesTextsUnderTheScriptEventLabel)
{
    test::ScriptEngineFixture lua(SCRIPT);
    // All three calls queue an event, even the one without arguments. The third stops at odd, so
    // 'b' is not added although it could be converted.
    ASSERT_EQ(lua.run("sendEvent('join', 1, true) sendEvent() sendEvent('join', 'a', odd, 'b')"), "");
    const ScriptEventQueue& queue = lua.engine().events();
    // Stops the test here if an event is absent, since the lines below index the queue up to 2.
    ASSERT_EQ(queue.count(), 3);
    EXPECT_STREQ(queue.at(0).label(), "script event");
    EXPECT_EQ(queue.at(0).callText(), "join('1', 'true');");
    EXPECT_EQ(queue.at(1).callText(), "NULL");
    EXPECT_EQ(queue.at(2).callText(), "join('a');") << "the arguments converted before the failure are kept";
    // Exactly one record: the first two calls log nothing.
    EXPECT_EQ(lua.logTexts(), Texts{" `tostring' must return a string to `getEventArgs'"});
}

// An event that could not take all its arguments would call its function with
// fewer: it is dropped, and said so.
TEST(ScriptGlobals, AnEventThatRunsOutOfMemoryIsDroppedAndLogged)
{
    test::ScriptEngineFixture lua(SCRIPT);
    lua.mark();
    // The second script counts the results of call with select, so a dropped call shows as "0"
    // instead of as nil or an error.
    for (const char* code : {"sendEvent('join', 'a', 'b')", "result = tostring(select('#', call('join', 'c', 'd')))"}) {
        // Lives for one pass of the loop, so each script meets its own allocation failure and the
        // checks after the loop run with memory available again.
        test::AllocationFailure failure(1, 1); // the second argument finds no memory
        EXPECT_EQ(lua.run(code), "") << code;
    }
    EXPECT_EQ(lua.engine().events().count(), 0);
    EXPECT_EQ(lua.global("result"), "0");
    const Texts texts = lua.logTexts();
    // The texts are searched for rather than compared as a whole list, so other records do not
    // make the test fail.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Can't build script event [join]: out of memory"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Can't build script call [join]: out of memory"), texts.end());
}

// One use of call: the chunk body, the tostring of what it returns, and the log texts it must
// leave behind.
struct CallCase {
    const char* code;
    const char* result;
    Texts log;
    const char* what;
};

TEST(ScriptGlobals, CallRunsAFunctionAtOnceAndGivesItsFirstResult)
{
    const std::string longText(200, 'y');
    // Cases that expect no result wrap call in select('#', ...), because zero returned values
    // cannot be told from nil otherwise; "0" means that call returned nothing at all. In the
    // length case the script passes 200 characters and the called function counts 127.
    const CallCase cases[] = {
        {"return call('join', 'x', 2)", "x+2", {}, "arguments arrive as texts"},
        {"return call('nothing')", "true", {}, "a function without result gives true"},
        {"return select('#', call('boom'))", "0",
         {"Exception script call(boom();): main.lua:5: bad"}, "an error gives no result and is logged"},
        {"return select('#', call('missing'))", "0",
         {"Exception script call(missing();): attempt to call a nil value"}, "an unknown function"},
        {"return select('#', call())", "0", {"Can't call NULL Lua function"}, "no function name"},
        {"return call('length', string.rep('y', 200))", "127", {}, "a long argument is cut to 127 characters"},
    };
    for (const CallCase& c : cases) {
        test::ScriptEngineFixture lua(SCRIPT);
        // The code holds a return statement, so it is wrapped in a function and its value stored
        // in a global that the test can read after the run.
        const std::string code = std::string("result = tostring((function() ") + c.code + " end)())";
        EXPECT_EQ(lua.run(code), "") << c.what;
        EXPECT_EQ(lua.global("result"), c.result) << c.what;
        EXPECT_EQ(lua.logTexts(), c.log) << c.what;
    }
}

TEST(ScriptGlobals, CallNestsAndErrorsInsideStayInside)
{
    // outer and failing both use call while they are themselves being run by call, so the engine
    // has to cope with a call inside a call.
    test::ScriptEngineFixture lua(std::string(SCRIPT) +
                                  "function outer() return call('join', 'in', call('nothing')) end\n"
                                  "function failing() return call('nested') end\n"
                                  "function nested() return call('missing') end\n");
    // For a, the inner call('nothing') gives true, which reaches join as the text 'true'. For b,
    // nested returns no value because call('missing') gives none; a function without result counts
    // as true, and that single value passes up through failing, so select counts 1.
    EXPECT_EQ(lua.run("a = call('outer') b = select('#', call('failing'))"), "");
    EXPECT_EQ(lua.global("a"), "in+true");
    EXPECT_EQ(lua.global("b"), "1") << "failing gets nothing from its call, so its own result is true";
    EXPECT_EQ(lua.logTexts(), Texts{"Exception script call(missing();): attempt to call a nil value"});
    // An empty stack shows that neither the nested calls nor the failed one left values behind.
    EXPECT_EQ(lua_gettop(lua.L()), 0);
}

} // namespace
} // namespace kv
