// The Lua API reference's writer on small registrations of its own, and its
// check: a registration that lands without its line in the committed file is
// found, by the writer's comparison and by the tool that CI runs.
#include "core/script/LuaTestState.h"
#include "core/script/bind/ClassBuilder.h"
#include "core/script/bind/Module.h"
#include "kvluadoc/LuaApiReference.h"
#include "platform/process/Process.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

struct Light {
    float brightness = 1.0f;
    bool on = false;
    void switchOn(bool value) { on = value; }
    int32_t level() const { return static_cast<int32_t>(brightness * 10.0f); }
};

struct Lamp : Light {
    std::string label = "lamp";
};

int32_t countLamps()
{
    return 2;
}

int rawGlobal(lua_State*)
{
    return 0;
}

// A small registry: a class with constructors, overloads, properties and a
// constant, a derived class with a note, a global function, a global object,
// one noted and one unnoted raw function; `drift` adds one overload.
struct SmallRegistry {
    test::LuaTestState lua;
    Lamp desk;

    explicit SmallRegistry(bool drift = false)
    {
        lua_State* L = lua.L();
        bind::ClassBuilder<Light> light(L, "Light");
        light.constructor<>()
            .method("switchOn", &Light::switchOn)
            .method("level", &Light::level)
            .field("brightness", &Light::brightness)
            .property("on", [](const Light& self) { return self.on; })
            .constant("MAX_LEVEL", 10);
        if (drift)
            light.method("switchOn", [](Light& self, const std::string& how) { self.switchOn(how == "on"); });
        bind::ClassBuilder<Lamp>(L, "Lamp")
            .base<Light>()
            .field("label", &Lamp::label)
            .note("A stand-in: its bulb is never drawn.");
        bind::Module(L).function("countLamps", &countLamps).global("desk", desk);
        lua.binding().noteRawGlobal("hello", {"(...)", "Says hello."});
        lua_register(L, "hello", rawGlobal);
        lua_register(L, "stray", rawGlobal);
        lua_pushnil(L);
        lua_setglobal(L, "newproxy");
    }

    std::string reference()
    {
        return luadoc::writeLuaApiReference({lua.L(), {"Morph"}, "make-reference"});
    }
};

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST(LuaApiReference, ListsEveryRegistrationAsScriptsSeeIt)
{
    SmallRegistry registry;
    const std::string text = registry.reference();
    const char* const lines[] = {
        "Rewrite it with: make-reference -->",
        "coroutine), except: `newproxy`.",
        "| `countLamps` | `()` | `number` | |",
        "| `hello` | `(...)` | | Says hello. |",
        "Other globals the engine sets, which no registration describes: `stray` (a function).",
        "| `desk` | [`Lamp`](#lamp) |",
        "### Light\n\nConstructors (`Light(...)` makes an object the script owns):\n\n- `Light()`\n",
        "| `level` | `()` | `number` |",
        "| `switchOn` | `(boolean)` |  |",
        "| `brightness` | `number` | read/write |",
        "| `on` | `boolean` | read |",
        "| `MAX_LEVEL` | 10 |",
        ("### Lamp\n\n*A stand-in: its bulb is never drawn.*\n\n"
         "Derives from [`Light`](#light): its methods, properties and constants are this class's too.\n\n"
         "Scripts get its objects from the engine; they cannot make one."),
        "| `label` | `string` | read/write |",
        ("## Still to come\n\nThe script classes of these modules come with their subsystems, which are stand-ins "
         "today:\n\n- Morph\n"),
    };
    for (const char* line : lines)
        EXPECT_TRUE(contains(text, line)) << line << "\n---\n" << text;
    EXPECT_FALSE(contains(text, "| `print` |")) << "Lua's own globals are not the engine's";
    EXPECT_EQ(text, SmallRegistry().reference()) << "the same registrations give the same bytes";
}

TEST(LuaApiReference, APlantedDriftIsFoundAtItsLine)
{
    SmallRegistry registered;
    SmallRegistry drifted(true);
    const std::string committed = registered.reference();
    const std::string regenerated = drifted.reference();
    EXPECT_EQ(luadoc::firstDifference(committed, committed), "");
    const std::string difference = luadoc::firstDifference(committed, regenerated);
    EXPECT_TRUE(contains(difference, "generated: |  | `(string)` |  |")) << difference;
    EXPECT_TRUE(contains(luadoc::firstDifference(committed + "\n", committed), "(end of file)"));
}

TEST(LuaApiReference, TheToolsCheckFailsOnAPlantedDrift)
{
    test::TempDir dir;
    const std::string tool = std::string(KV_TOOLS_DIR) + "/kvluadoc/kvluadoc";
    ASSERT_EQ(platform::runProgram(tool, {dir.file("lua-api.md")}, dir.file("write.out")), 0)
        << dir.read("write.out");
    EXPECT_EQ(platform::runProgram(tool, {"--check", dir.file("lua-api.md")}, dir.file("check.out")), 0)
        << dir.read("check.out");

    std::string planted = dir.read("lua-api.md");
    const size_t quit = planted.find("| `quitGame` |");
    ASSERT_NE(quit, std::string::npos);
    planted.insert(quit, "| `flyAway` | `()` |  |\n");
    dir.write("lua-api.md", planted);
    EXPECT_EQ(platform::runProgram(tool, {"--check", dir.file("lua-api.md")}, dir.file("drift.out")), 1);
    const std::string output = dir.read("drift.out");
    EXPECT_TRUE(contains(output, "committed: | `flyAway` | `()` |  |")) << output;
    EXPECT_TRUE(contains(output, "Rewrite it with: build-release/tools/kvluadoc/kvluadoc docs/lua-api.md")) << output;
}

} // namespace
} // namespace kv
