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

// A class to bind whose members cover the type names of the reference: float and int32_t both
// appear as number, and bool as boolean.
struct Light {
    float brightness = 1.0f;
    bool on = false;
    void switchOn(bool value) { on = value; }
    int32_t level() const { return static_cast<int32_t>(brightness * 10.0f); }
};

// Binds only its own field and names Light as its base, so the reference must link to Light and
// not repeat the inherited members.
struct Lamp : Light {
    std::string label = "lamp";
};

// Stays out of SmallRegistry. Only the two-line description case binds it, so the other expected
// texts never contain it.
struct Torch {
};

// Only the signature matters here: no parameters and an int32_t result become `()` and `number` in
// the reference.
int32_t countLamps()
{
    return 2;
}

// A plain Lua C function, whose C++ type tells nothing about its arguments or results. That is why
// its signature has to come from a note. Returning 0 means that it leaves no results for Lua.
int rawGlobal(lua_State*)
{
    return 0;
}

// A small registry: a class with constructors, overloads, properties and a
// constant, a derived class with a note, a global function, a global object,
// one noted and one unnoted raw function, each with its description; `drift`
// adds one overload, `undescribe` leaves out the description of one
// registration of that name.
struct SmallRegistry {
    test::LuaTestState lua;
    Lamp desk;

    explicit SmallRegistry(bool drift = false, const std::string& undescribe = "")
    {
        lua_State* L = lua.L();
        // Gives nullptr in place of the description when the whole name matches, so "on" does not
        // also strip "switchOn". The default empty string matches no registration.
        const auto say = [&undescribe](const char* name, const char* description) {
            return undescribe == name ? nullptr : description;
        };
        bind::ClassBuilder<Light> light(L, "Light");
        light.constructor<>(say("Light()", "A light that is off."))
            .method("switchOn", &Light::switchOn, say("switchOn", "Turns it on (true) or off."))
            .method("level", &Light::level, say("level", "Its brightness in tenths."))
            .field("brightness", &Light::brightness, say("brightness", "0 to 1."))
            .property("on", [](const Light& self) { return self.on; }, say("on", "Whether it is on."))
            .constant("MAX_LEVEL", 10, say("MAX_LEVEL", "The brightest | level."))
            .classof();
        // A second registration under the same name adds an overload and leaves the first in
        // place, so the drifted reference gains one row.
        if (drift)
            light.method("switchOn", [](Light& self, const std::string& how) { self.switchOn(how == "on"); },
                         "Turns it on with \"on\".");
        // No constructor is registered for Lamp, which is what makes the reference say that
        // scripts cannot make one.
        bind::ClassBuilder<Lamp>(L, "Lamp")
            .base<Light>()
            .field("label", &Lamp::label, say("label", "What the lamp is called."))
            .note("A stand-in: its bulb is never drawn.");
        bind::Module(L)
            .function("countLamps", &countLamps, say("countLamps", "How many lamps there are."))
            .global("desk", desk, say("desk", "The lamp on the desk."));
        // The missing description is an empty string here and nullptr in the registrations above.
        // The writer must report both.
        lua.binding().noteRawGlobal("hello", {"(...)", undescribe == "hello" ? "" : "Says hello."});
        lua_register(L, "hello", rawGlobal);
        // Set without a note, so the reference can only list it by name among the globals that no
        // registration describes.
        lua_register(L, "stray", rawGlobal);
        // Setting a global to nil removes it, so newproxy must appear as an exception among Lua's
        // own globals.
        lua_pushnil(L);
        lua_setglobal(L, "newproxy");
    }

    luadoc::LuaApiReference written()
    {
        // The values after the state supply the module named under "Still to come", the command
        // quoted in the rewrite hint, and the text placed before the lists.
        return luadoc::writeLuaApiReference({lua.L(), {"Morph"}, "make-reference", "## Before the lists\n"});
    }
    std::string reference() { return written().text; }
};

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST(LuaApiReference, ListsEveryRegistrationAsScriptsSeeIt)
{
    SmallRegistry registry;
    const std::string text = registry.reference();
    // Each entry must occur somewhere in the text. Entries that span several lines also pin what
    // follows what, such as a class heading, its note and its base. The bar in MAX_LEVEL's
    // description must come out escaped, because a bare one would end the table cell.
    const char* const lines[] = {
        "Rewrite it with: make-reference -->",
        "and types fit the arguments, and an error lists them all when none does.\n\n## Before the lists\n\n"
        "## Lua's own globals",
        "coroutine), except: `newproxy`.",
        "| `countLamps` | `()` | `number` | How many lamps there are. |",
        "| `hello` | `(...)` | | Says hello. |",
        "Other globals the engine sets, which no registration describes: `stray` (a function).",
        "| `desk` | [`Lamp`](#lamp) | The lamp on the desk. |",
        "### Light\n\nConstructors (`Light(...)` makes an object the script owns):\n\n- `Light()`: A light that is off.\n",
        "| `level` | `()` | `number` | Its brightness in tenths. |",
        "| `switchOn` | `(boolean)` |  | Turns it on (true) or off. |",
        "| `brightness` | `number` | read/write | 0 to 1. |",
        "| `on` | `boolean` | read | Whether it is on. |",
        "| `MAX_LEVEL` | 10 | The brightest \\| level. |",
        "| `classof` | `()` | `string` | The class's name, \"Light\". |",
        ("### Lamp\n\n*A stand-in: its bulb is never drawn.*\n\n"
         "Derives from [`Light`](#light): its methods, properties and constants are this class's too.\n\n"
         "Scripts get its objects from the engine; they cannot make one."),
        "| `label` | `string` | read/write | What the lamp is called. |",
        ("## Still to come\n\nThe script classes of these modules come with their subsystems, which are stand-ins "
         "today:\n\n- Morph\n"),
    };
    for (const char* line : lines)
        EXPECT_TRUE(contains(text, line)) << line << "\n---\n" << text;
    EXPECT_FALSE(contains(text, "| `print` |")) << "Lua's own globals are not the engine's";
    // Compares with a second registry built from scratch. The reference is checked against a
    // committed file, so output that varied between runs would show up as drift.
    EXPECT_EQ(text, SmallRegistry().reference()) << "the same registrations give the same bytes";
}

TEST(LuaApiReference, ARegistrationWithoutItsDescriptionRefusesTheReference)
{
    // `left` is the registration that loses its description, `named` is how the writer reports it:
    // members carry their class, a constructor stands as it is, and globals say what kind they
    // are.
    const struct {
        const char* left;
        const char* named;
    } cases[] = {
        {"switchOn", "Light.switchOn"},
        {"level", "Light.level"},
        {"brightness", "Light.brightness"},
        {"on", "Light.on"},
        {"MAX_LEVEL", "Light.MAX_LEVEL"},
        {"Light()", "Light()"},
        {"label", "Lamp.label"},
        {"countLamps", "global function countLamps"},
        {"desk", "global desk"},
        {"hello", "global function hello"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        SmallRegistry registry(false, c.left);
        const luadoc::LuaApiReference written = registry.written();
        EXPECT_EQ(written.text, "") << "nothing is written";
        // Compares the whole list, so a second name reported by mistake fails the case too.
        EXPECT_EQ(written.undescribed, std::vector<std::string>{c.named});
    }
    SmallRegistry described;
    EXPECT_TRUE(described.written().undescribed.empty());

    // Two lines where one is asked for are refused too.
    SmallRegistry twoLines;
    // Adds one more class to the finished registry before the writer runs. A line break inside a
    // description would split its table row.
    bind::ClassBuilder<Torch>(twoLines.lua.L(), "Torch").method("shine", [](Torch&) {}, "Shines.\nBrightly.");
    EXPECT_EQ(twoLines.written().undescribed, std::vector<std::string>{"Torch.shine"});
}

TEST(LuaApiReference, APlantedDriftIsFoundAtItsLine)
{
    SmallRegistry registered;
    // Differs from the first registry by the one added overload, so the first difference must be
    // that row.
    SmallRegistry drifted(true);
    const std::string committed = registered.reference();
    const std::string regenerated = drifted.reference();
    EXPECT_EQ(luadoc::firstDifference(committed, committed), "");
    const std::string difference = luadoc::firstDifference(committed, regenerated);
    // The name cell is blank because the row is a further overload of switchOn, whose name stands
    // on the row before.
    EXPECT_TRUE(contains(difference, "generated: |  | `(string)` |  | Turns it on with \"on\". |")) << difference;
    // Here one text merely ends sooner than the other, and the side that has run out is shown as
    // the end of the file.
    EXPECT_TRUE(contains(luadoc::firstDifference(committed + "\n", committed), "(end of file)"));
}

TEST(LuaApiReference, TheToolsCheckFailsOnAPlantedDrift)
{
    test::TempDir dir;
    const std::string tool = std::string(KV_TOOLS_DIR) + "/kvluadoc/kvluadoc";
    // Without --check the tool writes the reference, with it the tool compares. The clean
    // comparison comes first, so that the failure below can only come from the planted row.
    ASSERT_EQ(platform::runProgram(tool, {dir.file("lua-api.md")}, dir.file("write.out")), 0)
        << dir.read("write.out");
    EXPECT_EQ(platform::runProgram(tool, {"--check", dir.file("lua-api.md")}, dir.file("check.out")), 0)
        << dir.read("check.out");

    std::string planted = dir.read("lua-api.md");
    // The planted row goes in front of a row that the engine's real registrations produce. If
    // quitGame is renamed, this anchor must change with it.
    const size_t quit = planted.find("| `quitGame` |");
    ASSERT_NE(quit, std::string::npos);
    planted.insert(quit, "| `flyAway` | `()` |  |\n");
    dir.write("lua-api.md", planted);
    // The extra row is in the file and not in the registrations, so the report must show it on the
    // committed side.
    EXPECT_EQ(platform::runProgram(tool, {"--check", dir.file("lua-api.md")}, dir.file("drift.out")), 1);
    const std::string output = dir.read("drift.out");
    EXPECT_TRUE(contains(output, "committed: | `flyAway` | `()` |  |")) << output;
    // The hint gives the command for the repository's own file, even though this check ran on a
    // copy in the temporary folder.
    EXPECT_TRUE(contains(output, "Rewrite it with: build-release/tools/kvluadoc/kvluadoc docs/lua-api.md")) << output;
}

} // namespace
} // namespace kv
