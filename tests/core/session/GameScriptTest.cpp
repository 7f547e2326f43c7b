#include "core/session/SessionFixture.h"

#include "core/session/GameScriptClass.h"
#include "core/session/SaveListing.h"
#include "core/settings/IniConfig.h"
#include "core/variables/ScriptVariable.h"
#include "core/variables/VariableScriptClass.h"
#include "core/variables/VariablesCore.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// The class Game over a fake session host, with the Variable class for the
// listing members that fill variables.
class GameScript : public ::testing::Test {
protected:
    GameScript()
    {
        registerGameScript(fixture.scripts.L(), GameScriptServices{&fixture.session, &fixture.scripts.engine(),
                                                                   &fixture.host.paths, &settings, {}});
        variables->globals().ensureRoot();
        registerVariableScript(fixture.scripts.L(), variables.get());
        fixture.scripts.mark();
    }

    // The value of a Lua expression as text.
    std::string eval(const std::string& expression)
    {
        const std::string error = fixture.scripts.run("result = tostring(" + expression + ")");
        return error.empty() ? fixture.scripts.global("result") : "error: " + error;
    }

    test::SessionFixture fixture;
    IniConfig settings;
    ScopedVariablesCore variables;
};

TEST_F(GameScript, PropertiesAndSimpleMembers)
{
    fixture.session.setGameId("lighthouse");
    const std::pair<const char*, const char*> cases[] = {
        {"game:classof()", "Game"},
        {"game.name", "lighthouse"},
        {"game.scene", "mainmenu"},
        {"game.model", ""},
        {"game.progress", "0"},
        {"game:refresh()", "true"},
        {"game:state()", "0"},
        {"game:isWindow()", "true"},
        {"game:isGameMode()", "true"},
        {"game:dir_count()", "0"},
        {"game:first_quest()", "nil"},
        {"game:get_ini_var('difficulty', 'easy')", "easy"},
        {"game:camera('look')", "false"},
    };
    for (const auto& [expression, expected] : cases)
        EXPECT_EQ(eval(expression), expected) << expression;

    EXPECT_EQ(fixture.scripts.run("game.onProgress = 'show'"), "");
    EXPECT_EQ(fixture.session.handlers.onProgress, "show");
    EXPECT_EQ(eval("game.onProgress"), "show");
}

TEST_F(GameScript, ListingMembersRefuseBadIndexes)
{
    struct Case {
        const char* call;
        const char* result;
        const char* message;
    };
    const Case cases[] = {
        {"game:dir_name(0)", "INVALID INDEX", "Can't get save directory name: Invalid index in directory [0..-1]"},
        {"game:dir_map(0, 1)", "false", "Can't map save directory texture: Invalid index in directory [0..-1]"},
        {"game:dir_id(-1, globals)", "false", "Can't set save directory ID: Invalid index in directory [0..-1]"},
        {"game:dir_date(3, globals)", "false", "Can't set save directory data: Invalid index in directory [0..-1]"},
        {"game:dir_time(0, globals)", "false", "Can't set save directory time: Invalid index in directory [0..-1]"},
    };
    for (const Case& c : cases) {
        fixture.scripts.mark();
        EXPECT_EQ(eval(c.call), c.result) << c.call;
        EXPECT_TRUE(fixture.logged(c.message)) << c.call;
    }
}

TEST_F(GameScript, SaveListAndRestoreFromScripts)
{
    ASSERT_EQ(eval("game:load('harbour')"), "true");
    EXPECT_EQ(eval("game:state()"), "1");
    EXPECT_EQ(eval("game.scene"), "harbour");
    ASSERT_EQ(eval("game:save('slot1')"), "true");
    EXPECT_EQ(eval("game:dir_build()"), "true");
    EXPECT_EQ(eval("game:dir_count()"), "1");
    EXPECT_EQ(eval("game:dir_name(0)"), "slot1");
    ScriptVariable& id = variables->globals().root()->appendChild("id", VARIABLE_WSTRING);
    EXPECT_EQ(eval("game:dir_id(0, globals:get('id'))"), "true");
    EXPECT_EQ(id.wideText(), u"slot1");
    EXPECT_EQ(eval("game:dir_date(0, nil)"), "false");
    EXPECT_TRUE(fixture.logged("Can't get directory data: Variable NULL ptr"));
    EXPECT_EQ(eval("game:dir_map(0, 4)"), "false");
    EXPECT_TRUE(fixture.logged("Can't map save directory texture: Invalid slot index [0..3]"));
    EXPECT_EQ(eval("game:dir_map(0, 3)"), "true");

    EXPECT_EQ(eval("game:restore('slot1')"), "true");
    EXPECT_EQ(eval("game:state()"), "1");
    EXPECT_EQ(eval("game:delete('slot1')"), "true");
    EXPECT_EQ(eval("game:dir_count()"), "0");
}

TEST_F(GameScript, LoadFromAnObjectHandlerIsRefused)
{
    fixture.session.setLoadEnabled(false);
    EXPECT_EQ(eval("game:load('harbour')"), "false");
    EXPECT_TRUE(fixture.logged("Load NOT enabled from this script execution point (called from SCENE object event "
                               "handler), use delayed call instead)"));
    EXPECT_EQ(eval("game:state()"), "0");
    EXPECT_TRUE(fixture.host.scenes.empty());
}

TEST_F(GameScript, ToolsValuesWithoutTheFileGiveTheDefault)
{
    EXPECT_EQ(eval("game:read_tools_var('paths', 'art', 'none')"), "none");
    EXPECT_TRUE(fixture.logged("Can't read tools variable: [tools.ini] NOT exist"));
}

} // namespace
} // namespace kv
