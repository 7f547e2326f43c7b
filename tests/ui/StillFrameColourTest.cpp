// An item's colours reached from scripts: the item's own colour, changed in
// place, assigned from a Color or from another item, and dead with its item.
#include "ui/StillFrameFixture.h"

#include "core/script/LuaTestState.h"
#include "core/util/ColorScript.h"
#include "ui/StillFrameScript.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// Changes item colours with short Lua snippets and reads the result from the C++ items, then
// deletes an item in C++ and checks what Lua's kept colours answer. SetUp registers the classes
// and creates items a and b as Lua globals, which later snippets reuse. The state lasts for one
// test, so a snippet sees what earlier ones in that test left behind.
class StillFrameColourTest : public test::StillFrameFixture, public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ready());
        // The game registers the layer's classes before Color's.
        registerStillFrameScript(lua.L(), *layer);
        registerColorScript(lua.L());
        // The names are left global on purpose, since a local would be gone by the next run.
        ASSERT_EQ(lua.run("a = stillframe:create('a') b = stillframe:create('b')"), "");
    }
    void TearDown() override { render.release(); }

    test::LuaTestState lua;
};

TEST_F(StillFrameColourTest, ScriptsChangeAndAssignTheItemsOwnColours)
{
    struct Case {
        const char* code;
        ARGBColor colour;
        // Empty braces stand for the zeros to which the loop resets the shadow.
        ARGBColor shadow;
        const char* shows;
    };
    // For the hex case, FF is full red, 1.0, and is halved to 0.5. In the case with b, a takes red
    // 0.125 and must keep it when b's red then becomes 1.
    const Case cases[] = {
        {"a.color.r = 1", {1.0f, 0.5f, 0.5f, 1.0f}, {}, "a member written through the colour changes the item"},
        {"local c = a.color; c.g, c.a = 0.25, 0.5", {0.5f, 0.25f, 0.5f, 0.5f}, {}, "a kept colour is the item's"},
        {"a.color:set(0.1, 0.2, 0.3)", {0.1f, 0.2f, 0.3f, 1.0f}, {}, "methods change the item"},
        {"assert(a.color:setHex('FF0000'))", {0.5f, 0.0f, 0.0f, 1.0f}, {}, "hex text, halved as Color does"},
        {"local c = Color(); c.r, c.a = 0.75, 1; a.color = c", {0.75f, 0.0f, 0.0f, 1.0f}, {}, "a Color is copied"},
        {"local c = a.color; c.b = 0; a.color = c", {0.5f, 0.5f, 0.0f, 1.0f}, {}, "the item's own colour back"},
        {"b.color.r = 0.125; a.color = b.color; b.color.r = 1", {0.125f, 0.5f, 0.5f, 1.0f}, {},
            "another item's colour is copied, not shared"},
        {"a.shadow_color.a = 0.5", {0.5f, 0.5f, 0.5f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.5f}, "the shadow's colour"},
        {"a.shadow_color = a.color", {0.5f, 0.5f, 0.5f, 1.0f}, {0.5f, 0.5f, 0.5f, 1.0f}, "shadow from tint"},
    };
    for (const Case& c : cases) {
        // Just a is set back before a case. b keeps the red of 1 from its one case, so a new case
        // that reads b must set it first.
        StillFrameScriptDataItem& item = *data().find("a");
        item.colour = {0.5f, 0.5f, 0.5f, 1.0f};
        item.shadowColour = {0.0f, 0.0f, 0.0f, 0.0f};
        ASSERT_EQ(lua.run(c.code), "") << c.shows;
        // The cast brings the item's member to the plain type in which the cases are written.
        EXPECT_EQ(static_cast<const ARGBColor&>(item.colour), c.colour) << c.shows;
        EXPECT_EQ(static_cast<const ARGBColor&>(item.shadowColour), c.shadow) << c.shows;
    }
    // Tint and shadow both answer as class Color; the two names are joined into one string.
    EXPECT_EQ(lua.eval("return a.color:classof() .. b.shadow_color:classof()"), "ColorColor");
    EXPECT_EQ(lua.eval("return a.color == a.color"), "true");
    // Assigning something that is not a colour raises an error. Searching backwards from position
    // 0 matches at the start of the text and nowhere else.
    const std::string refused = lua.eval("a.color = 1");
    EXPECT_EQ(refused.rfind("error:", 0), 0u) << refused;
}

TEST_F(StillFrameColourTest, ColoursDieWithTheirItem)
{
    // The window's colour is kept as a control: it must still answer once a is gone.
    ASSERT_EQ(lua.run("tint = a.color shade = a.shadow_color window_tint = window.color"), "");
    // The globals still hold the colours after this, so the snippets below work on a deleted
    // item's colours.
    data().deleteByName("a");
    // Reading, writing, calling a method and serving as the source of an assignment must each
    // raise an error, not touch the freed item.
    for (const char* code : {"return tint.r", "tint.g = 1", "return shade.a", "return tint:set(1, 1, 1)",
             "b.color = tint"}) {
        const std::string answer = lua.eval(code);
        EXPECT_EQ(answer.rfind("error:", 0), 0u) << code << " gave " << answer;
    }
    // A new item of the same name has colours of its own.
    ASSERT_NE(data().create("a"), nullptr);
    // The kept colour belonged to the deleted object, not to its name, so reusing the name must
    // not revive it.
    EXPECT_EQ(lua.eval("return tint.r").rfind("error:", 0), 0u);
    EXPECT_EQ(lua.eval("return stillframe:get('a').color.r"), "0.5");
    EXPECT_EQ(lua.eval("return window_tint.a"), "1");
}

} // namespace
} // namespace kv
