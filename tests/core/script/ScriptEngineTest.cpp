// Start-up of the script engine, and calls from the engine by name.
#include "core/script/ScriptTestSupport.h"
#include "core/script/bind/Module.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include <string>
#include <vector>

namespace kv {
namespace {

using Texts = std::vector<std::string>;

// Starts script engines on scripts held in memory, then calls Lua functions by name and compares
// results, Lua globals and the exact log texts. The start-up tests fill a FakeScriptHost before
// initialize, which loads the sources in name order and then runs system_script_precompilation and
// system_reset. The call tests use a ScriptEngineFixture that is already started, and mark the log
// so that only the texts of the call under test are compared. The last test checks the order in
// which native modules register.
const char* const SYSTEM_FUNCTIONS = "function system_script_precompilation() trace = (trace or '') .. 'pre ' end\n"
                                     "function system_reset() trace = (trace or '') .. 'reset' end\n";

// The member order matters: the context is built on the host, and the logger must exist before
// both and outlive them to catch their messages. Nothing is loaded until initialize, so a test
// sets up the host's files and flags first.
struct StartUp {
    ScopedLogger log;
    test::FakeScriptHost host;
    ScriptContext context{host};

    bool initialize() { return context.engine().initialize(); }
    Texts texts() { return test::logTextsSince(log.get(), 0); }
    // Meant for globals that hold text, a number or nil: lua_tostring gives null for other types.
    // The text is copied before the pop, since Lua may free the string once it is off the stack.
    std::string global(const char* name)
    {
        lua_State* L = context.engine().state();
        lua_getglobal(L, name);
        std::string text = lua_isnil(L, -1) ? "nil" : lua_tostring(L, -1);
        lua_pop(L, 1);
        return text;
    }
};

TEST(ScriptEngineStart, SourcesLoadOncePerNameInByteOrderThenTheSystemFunctionsRun)
{
    StartUp start;
    start.host.flags = DEBUG_SCRIPT_CALL_LOG;
    // Listed out of order and with b.lua twice under different texts, so the trace shows both the
    // sorting and which of the two b.lua files is used: the first.
    start.host.files = {
        {"b.lua", "order = (order or '') .. 'b '"},
        {"system.lua", SYSTEM_FUNCTIONS},
        {"a.lua", "order = (order or '') .. 'a '"},
        {"B.lua", "order = (order or '') .. 'B '"},
        {"b.lua", "order = (order or '') .. 'second b '"},
    };
    ASSERT_TRUE(start.initialize());
    // Byte order puts "B" (66) before "a" (97), which a sort that ignores case would not do.
    EXPECT_EQ(start.global("order"), "B a b ") << "upper case sorts first; a name in two packages loads once";
    EXPECT_EQ(start.global("trace"), "pre reset");
    // Logged because of the DEBUG_SCRIPT_CALL_LOG flag; a start without the flag leaves no such
    // text.
    EXPECT_EQ(start.texts(), Texts{"Script initialized. Run 'system_reset'"});
    // Five files, but two share a name, so four sources remain.
    ASSERT_EQ(start.context.engine().sources().sources().size(), 4u);
}

// One faulty start: what the host holds, and the complete log it must give, in order.
struct StartFailure {
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> missing;
    // A name given here must also be in files, or the source would not be listed and its reading
    // would not be tried.
    std::string unreadable;
    Texts expected;
    const char* what;
};

TEST(ScriptEngineStart, FailuresAreLoggedAndTheOtherSourcesStillLoad)
{
    // z.lua sorts after a.lua, so this global is set only if loading goes on past the failed
    // source.
    const std::string later = "later = 'loaded'";
    // "Fail to load" stands for a source that does not compile, "Fail to compile" for one that
    // compiled and raised an error when run. A failed source ends the start with "Cannot find
    // script sources" before the system functions are looked up, so the first five cases do not
    // report them although no script defines them. In the last case every source loads, and the
    // lookup itself fails.
    const StartFailure cases[] = {
        {{{"a.lua", "x = 1\nfunction ("}, {"z.lua", later}},
         {},
         "",
         {"Fail to load Lua file :[a.lua]", "Can't load script resource [a.lua]",
          "a.lua:2: '<name>' expected near '('", "Cannot find script sources"},
         "a source that does not compile: Lua's message names the line"},
        {{{"a.lua", "\n\nerror('at load')"}, {"z.lua", later}},
         {},
         "",
         {"Fail to compile Lua file :[a.lua]", "Can't load script resource [a.lua]", "a.lua:3: at load",
          "Cannot find script sources"},
         "a source that raises an error when it runs"},
        {{{"a.lua", "error({})"}, {"z.lua", later}},
         {},
         "",
         {"Fail to compile Lua file :[a.lua]", "Can't load script resource [a.lua]",
          "(error object is a table value)", "Cannot find script sources"},
         "a source that raises an error that is no text"},
        {{{"a.lua", "x = 1"}, {"z.lua", later}},
         {},
         "a.lua",
         {"Can't load Lua resource code [a.lua]", "Can't load script resource [a.lua]", "Cannot find script sources"},
         "a source that cannot be read"},
        {{{"z.lua", later}},
         {"a.lua"},
         "",
         {"PANIC: not found Lua resource [a.lua]", "Can't load script resource [a.lua]", "Cannot find script sources"},
         "a listed source that is missing"},
        {{{"z.lua", later}},
         {},
         "",
         {"Can't call undefined script function [system_script_precompilation]",
          "Can't call undefined script function [system_reset]",
          "Can't execute script system reset: system_reset() is invalid"},
         "no system functions"},
    };
    for (const StartFailure& c : cases) {
        // A new engine for each case, because a second start of the same engine is refused.
        StartUp start;
        start.host.files = c.files;
        start.host.missing = c.missing;
        if (!c.unreadable.empty())
            start.host.unreadable.insert(c.unreadable);
        EXPECT_FALSE(start.initialize()) << c.what;
        EXPECT_EQ(start.texts(), c.expected) << c.what;
        EXPECT_EQ(start.global("later"), "loaded") << c.what;
    }
}

// An empty list of sources is no load failure: start-up goes on to the system functions and fails
// there. Only the last message is compared.
TEST(ScriptEngineStart, WithoutAnySourceOnlyTheSystemResetIsMissing)
{
    StartUp start;
    EXPECT_FALSE(start.initialize());
    EXPECT_EQ(start.texts().back(), "Can't execute script system reset: system_reset() is invalid");
}

// The second start answers false without loading anything again; the state of the first start is
// kept, and the log tells the caller to use refresh.
TEST(ScriptEngineStart, ASecondStartFindsTheSourcesConnected)
{
    StartUp start;
    start.host.files = {{"system.lua", SYSTEM_FUNCTIONS}};
    ASSERT_TRUE(start.initialize());
    EXPECT_FALSE(start.initialize());
    EXPECT_EQ(start.texts(), (Texts{"Lua sources already connected. Use refresh to re-load Lua source run-time",
                                    "Cannot find script sources"}));
}

const char* const CALLABLE = "function noop() calls = (calls or 0) + 1 end\n"
                             "function echo(text) echoed = text end\n"
                             "function yes() return 1 end\n"
                             "function no() return nil end\n"
                             "function boom()\n"
                             "  error('bad')\n"
                             "end\n"
                             "function arith() return nil + 1 end\n"
                             "aTable = {}\n";

// A null argument means a call without one, which also selects the more detailed error handler.
struct RunCase {
    const char* name;
    const char* argument;
    ScriptRunResult result;
    Texts log;
};

TEST(ScriptEngineCalls, RunCallsOnlyLuaFunctionsAndReportsErrors)
{
    test::ScriptEngineFixture lua(CALLABLE);
    ASSERT_TRUE(lua.initialized);
    // print is refused although Lua could call it, because it is a C function; a table and an
    // undefined name get the same message.
    const RunCase cases[] = {
        {"noop", nullptr, SCRIPT_RUN_CALLED, {}},
        {"echo", "hello", SCRIPT_RUN_CALLED, {}},
        {"aTable", nullptr, SCRIPT_RUN_REFUSED, {"Can't call undefined script function [aTable]"}},
        {"print", nullptr, SCRIPT_RUN_REFUSED, {"Can't call undefined script function [print]"}},
        {"missing", nullptr, SCRIPT_RUN_REFUSED, {"Can't call undefined script function [missing]"}},
        {nullptr, nullptr, SCRIPT_RUN_REFUSED, {"Can't call NULL Lua function"}},
        // Without an argument the error handler names the function that raised the error.
        {"boom", nullptr, SCRIPT_RUN_RAISED, {"Lua [run boom()] Exception: main.lua:8 > main.lua:8: bad"}},
        {"arith", nullptr, SCRIPT_RUN_RAISED,
         {"Lua [run arith()] Exception: main.lua:10 > main.lua:10: attempt to perform arithmetic on a nil value"}},
        {"boom", "x", SCRIPT_RUN_RAISED, {"Lua [run boom()] Exception: main.lua:8: bad"}},
    };
    for (const RunCase& c : cases) {
        lua.mark();
        EXPECT_EQ(lua.engine().runChecked(c.name, c.argument), c.result) << (c.name ? c.name : "null");
        // Read before the second call below, which would log its own messages again.
        EXPECT_EQ(lua.logTexts(), c.log) << (c.name ? c.name : "null");
        // run tells less than runChecked: a function that raised an error still counts as called,
        // and only a refused one answers false.
        EXPECT_EQ(lua.engine().run(c.name, c.argument), c.result != SCRIPT_RUN_REFUSED);
        EXPECT_EQ(lua_gettop(lua.L()), 0) << "the stack is left balanced";
    }
    // The loop calls noop twice, once through runChecked and once through run.
    EXPECT_EQ(lua.global("calls"), "2");
    EXPECT_EQ(lua.global("echoed"), "hello");
}

TEST(ScriptEngineCalls, TestAnswersTheResultAsABoolean)
{
    test::ScriptEngineFixture lua(CALLABLE);
    EXPECT_TRUE(lua.engine().test("yes"));
    EXPECT_FALSE(lua.engine().test("no"));
    EXPECT_FALSE(lua.engine().test("aTable"));
    lua.mark();
    // Any Lua value but nil and false counts as true, and that includes an error text. A caller of
    // test cannot tell a raised error from a true answer except by the log.
    EXPECT_TRUE(lua.engine().test("boom")) << "the error text stands in the result's place";
    EXPECT_EQ(lua.logTexts(), Texts{"Lua [test boom()]Exception: main.lua:8: bad"});
    EXPECT_EQ(lua_gettop(lua.L()), 0);
}

// A Lua __gc made through newproxy would run unprotected inside the
// allocations of bound functions; scripts get no newproxy.
TEST(ScriptEngineStart, ScriptsCannotGiveValuesAFinalizer)
{
    test::ScriptEngineFixture lua("");
    ASSERT_TRUE(lua.initialized);
    EXPECT_EQ(lua.global("newproxy"), "nil");
    EXPECT_NE(lua.global("setmetatable"), "nil") << "the rest of the base library stays";
}

// While events are blocked, run and test answer true without calling anything, even for a missing
// function or for "no", which otherwise gives false. Only runChecked lets the caller see that the
// call did not happen.
TEST(ScriptEngineCalls, BlockedEventsStopRunAndTestButNotCheckFunction)
{
    test::ScriptEngineFixture lua(CALLABLE);
    lua.context.setEventsBlocked(true);
    EXPECT_TRUE(lua.engine().run("noop"));
    EXPECT_EQ(lua.engine().runChecked("noop"), SCRIPT_RUN_BLOCKED);
    EXPECT_TRUE(lua.engine().run("missing")) << "nothing is checked while blocked";
    EXPECT_TRUE(lua.engine().test("no"));
    EXPECT_EQ(lua.global("calls"), "nil");
    EXPECT_TRUE(lua.logTexts().empty());
    EXPECT_TRUE(lua.engine().checkFunction("noop"));
}

// Without initialize there is no Lua state. run then answers false in silence, unlike a started
// engine, which logs the name of an undefined function.
TEST(ScriptEngineCalls, WithoutAStateNothingIsCalledOrLogged)
{
    ScopedLogger log;
    test::FakeScriptHost host;
    ScriptContext context(host);
    EXPECT_FALSE(context.engine().checkFunction("noop"));
    EXPECT_FALSE(context.engine().run("noop"));
    EXPECT_EQ(log->recordCount(), 0);
}

TEST(ScriptEngineCalls, PrintCallInfoPrintsTheEmptyRecord)
{
    test::ScriptEngineFixture lua("");
    lua.engine().printCallInfo();
    // 18 and 81 dashes make a rule of 99, followed by a record whose names are empty and whose
    // line is 0.
    EXPECT_EQ(lua.logTexts(), Texts{std::string(18, '-') + std::string(81, '-') + "\n () at 0: "});
}

TEST(ScriptEngineCalls, BindingCallbacksLogTheirMessages)
{
    test::ScriptEngineFixture lua("");
    // C++ exceptions must not pass through Lua's C frames, so the binding turns them into Lua
    // errors and logs one text for each kind: an argument that does not convert ('x' for an
    // int32_t) and a std::runtime_error thrown by the bound function.
    bind::Module(lua.L()).function("half", [](int32_t value) { return value / 2; }).function("fail", []() {
        throw std::runtime_error("native");
    });
    EXPECT_NE(lua.run("half('x')"), "");
    EXPECT_NE(lua.run("fail()"), "");
    EXPECT_EQ(lua.logTexts(), (Texts{"Lua Cast failed", "Lua runtime error"}));
}

struct RecordingModules : testing::Test {
    ScopedLogger log;
    test::FakeScriptHost host;
    ScriptContext context{host};
    std::vector<std::string> order;
};

// The modules are set in a different order from the one expected, so the result shows that the
// engine's own order counts, not the order of the calls to set. A module that throws is logged by
// its title, and the others still register.
TEST_F(RecordingModules, ModulesRegisterInTheirFixedOrder)
{
    ScriptModules& modules = context.engine().modules();
    modules.set(SCRIPT_MODULE_INTERSECTION, [this](lua_State*) { order.push_back("intersect"); });
    modules.set(SCRIPT_MODULE_WORLD, [this](lua_State* L) {
        order.push_back("world");
        EXPECT_NE(L, nullptr);
    });
    modules.set(SCRIPT_MODULE_COLOR, [](lua_State*) { throw std::logic_error("broken"); });
    modules.set(SCRIPT_MODULE_GAME, [this](lua_State*) { order.push_back("game"); });
    EXPECT_FALSE(context.engine().initialize()) << "the host holds no script with system_reset";
    EXPECT_EQ(order, (std::vector<std::string>{"world", "game", "intersect"}));
    // The first record, so modules register before start-up reports the missing system functions.
    EXPECT_EQ(log->record(0).text, "Can't register script module [Color]: broken");
    EXPECT_STREQ(ScriptModules::title(SCRIPT_MODULE_TIMER), "TimerCoreAPI, TimerAPI, Timer");
}

} // namespace
} // namespace kv
