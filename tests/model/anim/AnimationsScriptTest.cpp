/*
 * Runs Lua snippets against an animation list backed by real packages and compares the returned
 * text and the logged messages. SetUp builds and opens two small packages, binds the list object
 * into the Lua state and clears the log. The list asks the opened database for names through a
 * callback, so the snippets see what the packages hold. Within a test the Lua state and the list
 * live on, so a selected group or set carries over to the next snippet. The last test skips the
 * packages and feeds the list an empty callback.
 */
#include "core/log/Logger.h"
#include "core/package/ResourceDB.h"
#include "core/script/LuaTestState.h"
#include "model/anim/AnimationsScript.h"
#include "support/PackageGame.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// The packages' animations: the shared set and the levels' set.
class AnimationsScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The names are out of order on purpose: hero.walk comes before hero.run and guard after
        // hero, while the tests expect sorted groups and names.
        for (const char* name : {"hero.walk", "hero.run", "guard.idle"})
            game.loose(std::string("shared/") + name + ".ani4", "anim");
        // A name without a dot forms a group of its own: "lonely" is expected as both a group and
        // an animation.
        for (const char* name : {"boat.sway", "lonely"})
            game.loose(std::string("levels/") + name + ".ani4", "anim");
        ASSERT_TRUE(game.build() && game.open()) << game.log->lastText();
        registerAnimationsScript(lua.L(), animations);
        // Building and opening may log, and a test below expects a record count of 0 for its
        // snippets alone.
        game.log->clear();
    }

    test::PackageGame game {"[data#.pak]\nshared.ani4 >> shared\nlevels.ani4 >> levels\n"};
    // The callback reads game.db when a name list is wanted, not when this member is built, so it
    // may be created before SetUp opens the packages.
    AnimationDataManagerScript animations {
        [this](std::string_view mask) { return game.db->namesOf(".ani4", mask); }};
    // Declared last and so destroyed first, while the animations object registered in it still
    // exists.
    test::LuaTestState lua;
};

TEST_F(AnimationsScriptTest, GroupsAndNamesOfTheSharedSet)
{
    // Order matters, since the selection stays between rows: count() gives 3 with no group, then 1
    // under "guard." and 2 under "hero.".
    const struct {
        const char* code;
        const char* expected;
    } cases[] = {
        {"return animations:classof()", "Animations"},
        {"return animations.shared", "true"},
        {"return animations.group", ""},
        {"return animations:group_count()", "2"},
        {"return animations:group_name(0)", "guard."},
        {"return animations:group_name(1)", "hero."},
        {"return animations:count()", "3"},
        {"animations.group = 'guard.' return animations.group", "guard."},
        {"return animations:count()", "1"},
        {"animations.group = 'hero.' return animations:count()", "2"},
        {"return animations:name(0)", "hero.run"},
        {"return animations:name(1)", "hero.walk"},
        {"return animations:name(animations:count())", "Invalid INDEX"},
        {"return animations:name(-1)", "Invalid INDEX"},
        {"return animations:find_group('xhero')", "hero."},
        {"return animations:find_group('Hero')", "hero."},
        {"return animations:find_group('villain')", ""},
        {"animations.group = '' return animations.group", ""},
        {"return animations:count()", "2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lua.eval(c.code), c.expected) << c.code;
    EXPECT_EQ(game.log->recordCount(), 0);
}

TEST_F(AnimationsScriptTest, BadIndicesAndUnknownGroupsAreReported)
{
    EXPECT_EQ(lua.eval("return animations:group_name(-1)"), "INVALID INDEX");
    EXPECT_EQ(game.log->lastText(), "Invalid animation group index [-1]");
    EXPECT_EQ(lua.eval("return animations:group_name(2)"), "INVALID INDEX");
    EXPECT_EQ(game.log->lastText(), "Invalid animation group index [2]");

    EXPECT_EQ(lua.eval("animations.group = 'hero.' return animations.group"), "hero.");
    // A failed selection must keep the earlier group, so both the group and the count of 2 below
    // still belong to "hero.".
    EXPECT_EQ(lua.eval("animations.group = 'heroes.' return animations.group"), "hero.");
    EXPECT_EQ(game.log->lastText(), "Can't select animation group heroes.: NOT found");
    EXPECT_EQ(lua.eval("return animations:count()"), "2");
}

TEST_F(AnimationsScriptTest, TheLevelsSetIsListedWithNoGroupSelected)
{
    EXPECT_EQ(lua.eval("animations:group_count() animations.group = 'hero.' return animations.group"), "hero.");
    // Changing the set drops the selected group, as "hero." has no meaning among the levels'
    // animations.
    EXPECT_EQ(lua.eval("animations.shared = false return animations.group"), "");
    EXPECT_EQ(lua.eval("return animations:group_count()"), "2");
    EXPECT_EQ(lua.eval("return animations:group_name(0)"), "boat.");
    EXPECT_EQ(lua.eval("return animations:group_name(1)"), "lonely");
    EXPECT_EQ(lua.eval("return animations:count()"), "2");
    EXPECT_EQ(lua.eval("return animations:name(1)"), "lonely");
}

TEST(AnimationsScript, AnEmptySetListsNothing)
{
    AnimationDataManagerScript empty {[](std::string_view) { return std::vector<std::string>(); }};
    EXPECT_EQ(empty.groupCount(), 0);
    EXPECT_EQ(empty.count(), 0);
    EXPECT_EQ(empty.findGroup("hero"), "");
}

} // namespace
} // namespace kv
