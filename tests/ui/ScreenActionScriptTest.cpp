// The script class "ScreenActions" from Lua over a fake game: a scene whose
// screen-action data has the screens "desk" and "map".
#include "core/resource/ResourceGame.h"
#include "core/script/LuaTestState.h"
#include "core/script/bind/Binding.h"
#include "core/stream/MemoryStream.h"
#include "support/StreamBytes.h"
#include "ui/SceneActionDataManager.h"
#include "ui/SceneActionInstance.h"
#include "ui/ScreenActionScript.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kv {
namespace {

// Runs short Lua snippets against the bound "actions" object and compares their results as text. A
// call goes from Lua into ScreenActionScript, which asks this host for the scene, the pointer hit
// or a sprite's origin and changes the scene's data through the instance. The host holds plain
// values that tests set or inspect, and a null scene stands for no scene being loaded. Screens,
// selection and current action persist between snippets of a test, so the rows of its tables
// depend on their order.
struct FakeGame final : ScreenActionScriptHost {
    // Borrowed from the fixture, which owns the instance.
    SceneActionInstance* scene = nullptr;
    // Index counted from 0 of the action under the pointer, or -1 for none.
    int32_t hit = -1;
    bool shown = false;

    SceneActionInstance* sceneActions() override { return scene; }
    // The scene is tested first, so without one this answers false instead of following a null
    // pointer.
    bool selectActionsScreen(const char* name) override { return scene && scene->selectScreen(name); }
    bool showActionsScreen(bool show) override
    {
        // Stored before the scene is looked at, so the request is recorded even when the answer is
        // false.
        shown = show;
        return scene != nullptr;
    }
    bool beginActionDraw(bool) override { return true; }
    bool finishActionDraw() override { return true; }
    bool setScreenCursor(int32_t cursor) override
    {
        if (scene)
            scene->cursor = cursor;
        return scene != nullptr;
    }
    int32_t testActionAtCursor() override { return hit; }
    bool screenSpriteOrigin(const char* sprite, float& x, float& y) override
    {
        // Only "desk" has a sprite. For another name x and y are left as they came in, and the
        // script is expected to answer 0 for "map".
        if (std::string(sprite) != "desk")
            return false;
        x = 12.5f;
        y = -3.0f;
        return true;
    }
};

std::string screensFile()
{
    KvSceneActionData data;
    EXPECT_GE(data.addScreen("desk"), 0);
    EXPECT_GE(data.addScreen("map"), 0);
    MemoryStream out;
    EXPECT_GT(data.write(out), 0);
    return test::contentsOf(out);
}

// Members are destroyed in reverse order: the Lua state goes first, then the object bound into it,
// the host that object refers to, the instance and the manager. Moving lua above actions would
// turn that around.
struct ScreenActionScriptTest : testing::Test {
    test::ResourceGame game;
    std::unique_ptr<SceneActionDataManager> manager;
    std::unique_ptr<SceneActionInstance> instance;
    FakeGame fake;
    std::unique_ptr<ScreenActionScript> actions;
    test::LuaTestState lua;

    void SetUp() override
    {
        // The file is added before the game starts, and the manager then finds it under the scene
        // name "office".
        game.file("office.as", screensFile());
        ASSERT_TRUE(game.start());
        manager = std::make_unique<SceneActionDataManager>(*game.context);
        instance = manager->createInstance(manager->findOrCreate("office", false), "office");
        // The host must outlive the script object, which goes back to it on later calls; tests can
        // therefore change the scene or the hit after registration.
        fake.scene = instance.get();
        actions = std::make_unique<ScreenActionScript>(fake);
        actions->registerScript(lua.L());
    }
    bool logged(const std::string& text)
    {
        const auto texts = game.messages();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    std::string eval(const std::string& code) { return lua.eval(code); }
};

TEST_F(ScreenActionScriptTest, ScreensAreNamedCountedAndSelected)
{
    struct Case {
        const char* code;
        const char* answer;
        const char* shows;
    };
    // The rows build on each other. After "attic" is added and "desk" becomes "bureau", the order
    // is attic, bureau, map, so index 2 is the selected screen and the joined text is
    // "bureaubureau". Deleting it leaves an empty selection and two screens, which join to "2".
    const Case cases[] = {
        {"return actions:classof()", "ScreenActions", "the class's name"},
        {"return actions:screen_count()", "2", "both screens"},
        {"return actions:screen_name(1)", "desk", "indices are 1-based, in name order"},
        {"return actions:screen_name(0)", "INVALID_INDEX", "index 0"},
        {"return actions:screen_name(3)", "INVALID_INDEX", "beyond the count"},
        {"return actions:screen_test('map')", "true", "an existing screen"},
        {"actions.screen = 'desk' return actions.screen", "desk", "selecting a screen"},
        {"actions.screen = 'cellar' return actions.screen", "desk", "an unknown screen keeps the selection"},
        {"return actions:get_screen_x(1)", "12.5", "the sprite's origin"},
        {"return actions:get_screen_y(2)", "0", "no sprite of that name"},
        {"return actions:screen_add('')", "false", "an empty name is refused"},
        {"return actions:screen_add('map')", "false", "a used name is refused"},
        {"return actions:screen_add('attic')", "true", "a new screen"},
        {"return actions:screen_name(1)", "attic", "kept in name order"},
        {"return actions:screen_rename('bureau')", "true", "renaming the selection"},
        {"return actions.screen .. actions:screen_name(2)", "bureaubureau", "selected under the new name"},
        {"return actions:screen_rename('map')", "false", "a used name"},
        {"return actions:screen_del()", "true", "deleting the selection"},
        {"return actions.screen .. actions:screen_count()", "2", "no selection, one screen fewer"},
        {"return actions:screen_del()", "false", "nothing selected"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eval(c.code), c.answer) << c.code << ": " << c.shows;
    EXPECT_TRUE(logged("Fail get screen name: Invalid screen index 0"));
    EXPECT_TRUE(logged("Can't select screen [cellar]: screen with specified name NOT exist"));
    EXPECT_TRUE(logged("s_addScreen: can't add new screen: name already used"));
    EXPECT_TRUE(logged("can't rename screen: name already used"));
    EXPECT_TRUE(logged("s_delScreen: Can't delete screen: Select screen first"));
}

TEST_F(ScreenActionScriptTest, WithoutASceneNothingIsThere)
{
    // The instance still exists; only the host stops offering it, and the script notices on its
    // next call.
    fake.scene = nullptr;
    EXPECT_EQ(eval("return actions.screen"), "");
    // -1 sets a missing scene apart from a scene with no screens. In the same way screen_name
    // answers INVALID here, but INVALID_INDEX for a bad index in a loaded scene.
    EXPECT_EQ(eval("return actions:screen_count()"), "-1");
    EXPECT_EQ(eval("return actions:screen_name(1)"), "INVALID");
    EXPECT_TRUE(logged("s_getScreenName:Can't operate with screens: load scene first"));
    EXPECT_EQ(eval("return actions:layer_count()"), "-1");
    EXPECT_TRUE(logged("Can't access to current screen: Select screen first"));
}

TEST_F(ScreenActionScriptTest, NewActionsTakeThePaletteInTurn)
{
    // Actions are added to the selected screen, so one has to be selected first.
    ASSERT_EQ(eval("actions.screen = 'desk' return actions.screen"), "desk");
    // Turns the three colour parts, fractions of 1, back into bytes. Adding 0.5 before floor
    // rounds to the nearest, so a float slightly below 235 / 255 still gives EB. The text is put
    // in front of each snippet because the function is local to it.
    const std::string colour = "local function hex(name) return string.format('%02X%02X%02X', "
                               "math.floor(actions:get_layer_colorR(name) * 255 + 0.5), "
                               "math.floor(actions:get_layer_colorG(name) * 255 + 0.5), "
                               "math.floor(actions:get_layer_colorB(name) * 255 + 0.5)) end ";
    ASSERT_EQ(eval("for i = 1, 17 do assert(actions:layer_add(string.format('a%02d', i))) end "
                   "return actions:layer_count()"),
              "17");
    // The palette has 16 colours: a16 still has one of its own and a17 starts again with that of
    // a01.
    const std::pair<const char*, const char*> expected[] = {
        {"a01", "EB1A29"}, {"a02", "CD3196"}, {"a03", "8522AA"}, {"a16", "C6B2F6"}, {"a17", "EB1A29"}};
    for (const auto& [name, rgb] : expected)
        EXPECT_EQ(eval(colour + "return hex('" + name + "')"), rgb) << name;
    EXPECT_EQ(eval("return actions:layer_add('a01')"), "false");
    EXPECT_TRUE(logged("s_addAction: can't add new screen: name already used"));
    EXPECT_EQ(eval("return actions:layer_add('')"), "false");
    // Two zeros joined as text, the x and the y of the help point.
    EXPECT_EQ(eval("return actions:get_layer_x('a01') .. actions:get_layer_y('a01')"), "00");
}

TEST_F(ScreenActionScriptTest, TheEditorKeepsOrdersUniqueAndSortsByThem)
{
    // Added out of order on purpose; by name they stand as a, b, c. Adding does not make an action
    // current, as the first row below shows.
    ASSERT_EQ(eval("actions.screen = 'desk' for _, n in ipairs({'b', 'a', 'c'}) do actions:layer_add(n) end "
                   "return actions:layer_count()"),
              "3");
    struct Case {
        const char* code;
        const char* answer;
        const char* shows;
    };
    // Orders start at 0, and a takes 5. b is refused 5 because a holds it and stays at 0, while
    // setting c by name skips that check, so a and c share 5. Sorting by order gives a, c, b.
    // Renaming b to d moves it behind c at index 3 with its order still 0, and deleting it leaves
    // two actions. Help point coordinates run from 0 to 1024, both ends included, well beyond the
    // grid's last cell (255, 191).
    const Case cases[] = {
        {"return actions:layer_getOrder()", "-1", "no current action"},
        {"actions.layer = 'a' return actions:layer_setOrder(5)", "true", "a free order"},
        {"actions.layer = 'b' return actions:layer_setOrder(5)", "false", "an order another action holds"},
        {"return actions:layer_setOrder(-1)", "false", "a negative order"},
        {"return actions:set_layer_order('c', 5)", "true", "by name, unchecked"},
        {"return actions:layer_sorted_name(1)", "a", "the highest order, ties in name order"},
        {"return actions:layer_sorted_name(2)", "c", "the other of order 5"},
        {"return actions:layer_sorted_name(3)", "b", "the lowest"},
        {"return actions:layer_name(2)", "b", "name order"},
        {"return actions:layer_name(4)", "INVALID_INDEX", "beyond the count"},
        {"return actions:layer_setXY(1024, 1024)", "true", "the far corner"},
        {"return actions:layer_setXY(0, 1025)", "false", "beyond it"},
        {"return actions:layer_getX() .. ',' .. actions:layer_getY()", "1024,1024", "the help point"},
        {"return actions:layer_set(255, 191, true)", "true", "the last cell"},
        {"return actions:layer_set(256, 0, true)", "false", "off the grid"},
        {"return actions:layer_rename('c')", "false", "a used name"},
        {"return actions:layer_rename('')", "false", "an empty name"},
        {"return actions:layer_rename('d') and actions.layer", "d", "renamed and still current"},
        {"return actions:layer_name(3) .. actions:layer_getOrder()", "d0", "moved to its new place, data kept"},
        {"actions.visible = false return actions:get_layer_visible('d')", "0", "the property hides the grid"},
        {"return type(actions.visible)", "function", "a read gives the method"},
        {"actions:visible(true) return 1", "1", "the method shows the screen's grids"},
        {"return actions:get_layer_order('zz')", "0", "an unknown name"},
        {"return actions:layer_del() and actions.layer == ''", "true", "deleting the current action"},
        {"return actions:layer_count()", "2", "one fewer"},
        {"return actions:export()", "false", "edits are never written"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eval(c.code), c.answer) << c.code << ": " << c.shows;
    EXPECT_TRUE(logged("Can't set action [b] order to [5], already used by action [a]"));
    EXPECT_TRUE(logged("Select action first"));
    EXPECT_TRUE(logged("Hide screen action grid [d]"));
    EXPECT_TRUE(logged("Can't find action [zz]"));
    // The two spaces surround the empty name of the previous action, as nothing was current before
    // a.
    EXPECT_TRUE(logged("Select screen desk action from  to a"));
    // The flag starts as false, so this shows that the call visible(true) reached the host.
    EXPECT_TRUE(fake.shown);
}

TEST_F(ScreenActionScriptTest, TestNamesTheActionUnderThePointerFromOne)
{
    // The script counts from 1 and keeps 0 for no hit: the host's -1 becomes 0, and its index 2
    // becomes 3.
    EXPECT_EQ(eval("return actions:test()"), "0");
    fake.hit = 2;
    EXPECT_EQ(eval("return actions:test()"), "3");
    // The trailing return gives the snippet a result to compare, since the effect is checked on
    // the instance below.
    EXPECT_EQ(eval("actions:setCursor(4) return 1"), "1");
    // The value went through the host's setScreenCursor into the scene, which is this same
    // instance.
    EXPECT_EQ(instance->cursor, 4);
}

} // namespace
} // namespace kv
