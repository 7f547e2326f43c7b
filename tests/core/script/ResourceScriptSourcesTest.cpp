// Scripts loaded from resource packages built by the engine's own builder.
#include "core/script/FakeScriptHost.h"
#include "core/script/ResourceScriptSources.h"
#include "core/script/ScriptContext.h"
#include "core/script/ScriptEngine.h"
#include "support/PackageGame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

// Builds resource packages from loose script files, opens them and starts a script engine on the
// names they list. The path is the same in each test: loose files, build, open,
// ResourceScriptSources over the database, then a ScriptContext whose engine loads the sources in
// initialize. The scripts leave their traces in Lua globals, which globalText reads back with the
// stack left balanced; a value that is neither text nor number reads as "nil".
std::string globalText(lua_State* L, const char* name)
{
    lua_getglobal(L, name);
    std::string text = lua_isstring(L, -1) ? lua_tostring(L, -1) : "nil";
    lua_pop(L, 1);
    return text;
}

TEST(ResourceScriptSources, PackagedScriptsLoadOnceInNameOrderAndRun)
{
    test::PackageGame game("[data#.pak]\nscripts.lua >> scripts\n[extra#.pak]\n.lua >> extra\n");
    // Appends without the "order or ''" of the others, so it would raise an error on nil if it ran
    // first.
    game.loose("scripts/system.lua", "order = order .. 'system '");
    game.loose("scripts/b.lua", "order = (order or '') .. 'b '");
    game.loose("extra/a.lua", "order = (order or '') .. 'a '");
    game.loose("extra/b.lua", "order = (order or '') .. 'b '");
    // Adds its "z " before the line that fails, so the trace shows that the source really ran up
    // to its error.
    game.loose("extra/broken_later.lua", "order = order .. 'z '\nlocal fail = nil + 1\n");
    ASSERT_TRUE(game.build());
    ASSERT_TRUE(game.open()) << game.log->lastText();

    ResourceScriptSources sources(*game.db);
    std::vector<std::string> names = sources.scriptNames();
    // The list still holds repeats: a, b, b, broken_later and system. The engine drops the second
    // b, which is why "b " appears once in the trace below.
    EXPECT_EQ(names.size(), 5u) << "b is listed by both packages";

    test::FakeScriptHost host;
    host.sources = &sources;
    ScriptContext context(host);
    // Messages logged while the packages were built and opened are left out of the comparison
    // below.
    const int32_t first = game.log->recordCount();
    EXPECT_FALSE(context.engine().initialize()) << "one source raises an error when it runs";
    EXPECT_EQ(globalText(context.engine().state(), "order"), "a b z system ")
        << "a from the later package runs first, b once, and a failing source stops none of the others";
    std::vector<std::string> logged;
    for (int32_t i = first; i < game.log->recordCount(); ++i)
        logged.push_back(game.log->record(i).text);
    EXPECT_EQ(logged, (std::vector<std::string>{"Fail to compile Lua file :[broken_later]",
                                                "Can't load script resource [broken_later]",
                                                "Cannot find script sources"}));
}

TEST(ResourceScriptSources, AGameStartsFromItsPackages)
{
    test::PackageGame game("[data#.pak]\nscripts.lua >> scripts\n");
    game.loose("scripts/system.lua", "function system_script_precompilation() end\n"
                                     "function system_reset() ready = 'yes' end\n"
                                     "function game_start() sendEvent('started', 'now') end\n"
                                     "function started(when) startedWith = when end\n"
                                     "function crash() local t = nil; return t.field end\n");
    ASSERT_TRUE(game.build());
    ASSERT_TRUE(game.open());

    ResourceScriptSources sources(*game.db, "scripts");
    test::FakeScriptHost host;
    host.sources = &sources;
    ScriptContext context(host);
    ScriptEngine& engine = context.engine();
    ASSERT_TRUE(engine.initialize());
    EXPECT_EQ(globalText(engine.state(), "ready"), "yes");
    // game_start only posts the event; started runs in dispatchEvents, so startedWith can be read
    // only after that call.
    EXPECT_EQ(engine.runChecked("game_start"), SCRIPT_RUN_CALLED);
    engine.dispatchEvents();
    EXPECT_EQ(globalText(engine.state(), "startedWith"), "now");
    EXPECT_EQ(engine.runChecked("crash"), SCRIPT_RUN_RAISED);
    // crash is on the fifth line of system.lua. Lua puts "system:5:" before its own text, and the
    // error handler adds the place a second time in front.
    EXPECT_EQ(game.log->lastText(),
              "Lua [run crash()] Exception: system:5 > system:5: attempt to index local 't' (a nil value)")
        << "chunks are named after the database's file names";
}

} // namespace
} // namespace kv
