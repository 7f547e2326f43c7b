/*
 * Runs Lua expressions against the script objects game and globals and compares their results as
 * text. The fixture registers both classes on one Lua state over a fake host, so a test can act
 * through Lua and check the outcome in the C++ session, the variables tree or the log. State
 * carries over between the calls of one test, so their order matters: a scene is loaded before a
 * save is made, and the save list is built before it is indexed.
 */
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
        // The services are handed over as pointers into the fixture and to settings. All members
        // are already constructed when this body runs.
        registerGameScript(fixture.scripts.L(), GameScriptServices{&fixture.session, &fixture.scripts.engine(),
                                                                   &fixture.host.paths, &settings, {}});
        variables->globals().ensureRoot();
        registerVariableScript(fixture.scripts.L(), variables.get());
        fixture.scripts.mark();
    }

    // The value of a Lua expression as text.
    std::string eval(const std::string& expression)
    {
        // tostring turns nil and booleans into text, so eval("game:dir_count()") runs "result =
        // tostring(game:dir_count())" and reads the global back. A script error comes back with
        // the prefix "error: ", which no expected value here starts with.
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

    // An assignment is a statement, which eval cannot wrap in tostring, so it goes through run
    // directly; an empty answer means the script raised no error.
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
    // The list is still empty, so the last valid index in the messages is 0 - 1 = -1 and even
    // index 0 is refused. dir_name answers with a text where the others give false.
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
    // The reference stays on the C++ side while the script reaches the same variable by name, so
    // what dir_id stores can be read here without going through Lua.
    ScriptVariable& id = variables->globals().root()->appendChild("id", VARIABLE_WSTRING);
    EXPECT_EQ(eval("game:dir_id(0, globals:get('id'))"), "true");
    EXPECT_EQ(id.wideText(), u"slot1");
    EXPECT_EQ(eval("game:dir_date(0, nil)"), "false");
    EXPECT_TRUE(fixture.logged("Can't get directory data: Variable NULL ptr"));
    // Index 0 is valid by now, so only the slot is at fault: 4 is one past the last slot, and 3 is
    // accepted below.
    EXPECT_EQ(eval("game:dir_map(0, 4)"), "false");
    EXPECT_TRUE(fixture.logged("Can't map save directory texture: Invalid slot index [0..3]"));
    EXPECT_EQ(eval("game:dir_map(0, 3)"), "true");

    EXPECT_EQ(eval("game:restore('slot1')"), "true");
    EXPECT_EQ(eval("game:state()"), "1");
    // The count drops without another dir_build, because deleting refreshes the list itself.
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

// A name or path reaches the files as a C string, which ends at the first NUL
// byte: "a\0b" would name the save "a". Arguments are counted from the object.
TEST_F(GameScript, ANulByteInANameIsRefusedNotCut)
{
    // Lua may put a source position between "error: " and the reason, so only the two ends are
    // compared. The size check comes first to keep the subtraction from wrapping on a short
    // answer.
    const auto refused = [](const std::string& answer, const std::string& member, int argument) {
        const std::string reason = ": " + member + ": argument " + std::to_string(argument) +
                                   " holds a NUL byte, so a C text would take only part of it";
        return answer.rfind("error: ", 0) == 0 && answer.size() > reason.size() &&
               answer.compare(answer.size() - reason.size(), reason.size(), reason) == 0;
    };
    ASSERT_EQ(eval("game:load('harbour')"), "true");
    ASSERT_EQ(eval("game:save('a')"), "true");
    variables->globals().root()->appendChild("title", VARIABLE_WSTRING).setWideText(u"Other");
    // The doubled backslash leaves \0 for Lua to decode into a NUL byte. The title differs from
    // the existing display name, so a name cut to "a" would show up as "Other" in the list.
    const std::string answer = eval("game:save('a\\0b', globals:get('title'))");
    EXPECT_TRUE(refused(answer, "Game.save", 2)) << answer;
    EXPECT_EQ(eval("game:dir_build()"), "true");
    ASSERT_EQ(eval("game:dir_count()"), "1");
    EXPECT_EQ(fixture.session.saveList().record(0)->displayName, u"a") << "the save [a] was overwritten";

    struct Case {
        const char* call;
        const char* member;
        int argument;
    };
    // A colon call passes the object as argument 1, so the first written argument counts as 2 and
    // the second as 3. image_Replace is tried with both a text and a number as its second written
    // argument.
    const Case cases[] = {
        {"game:save('a\\0b')", "Game.save", 2},
        {"game:delete('a\\0b')", "Game.delete", 2},
        {"game:restore('a\\0b')", "Game.restore", 2},
        {"game:load('harbour\\0x')", "Game.load", 2},
        {"game:openWeb('https://example.org\\0x')", "Game.openWeb", 2},
        {"game:file_copy('/a\\0b', 'c')", "Game.file_copy", 2},
        {"game:file_copy('/a', 'c\\0d')", "Game.file_copy", 3},
        {"game:dir_create('d\\0e')", "Game.dir_create", 2},
        {"game:get_ini_var('k\\0', 'default')", "Game.get_ini_var", 2},
        {"game:read_tools_var('s\\0', 'k', 'default')", "Game.read_tools_var", 2},
        {"game:write_tools_var('s', 'k\\0', 'v')", "Game.write_tools_var", 3},
        {"globals:tools_save('s\\0', 'p')", "Variable.tools_save", 2},
        {"globals:tools_load('s', 'p\\0')", "Variable.tools_load", 3},
        {"globals:image_Replace('i\\0', 'e', true)", "Variable.image_Replace", 2},
        {"globals:image_Replace('i\\0', 1, true)", "Variable.image_Replace", 2},
    };
    for (const Case& c : cases) {
        const std::string result = eval(c.call);
        EXPECT_TRUE(refused(result, c.member, c.argument)) << c.call << " gave " << result;
    }
    // The list is built anew from the folder, so a delete that had acted on the cut name "a" would
    // show here as a count of 0.
    EXPECT_EQ(eval("game:dir_build()"), "true");
    EXPECT_EQ(eval("game:dir_count()"), "1") << "nothing was deleted";
}

TEST_F(GameScript, ToolsValuesWithoutTheFileGiveTheDefault)
{
    EXPECT_EQ(eval("game:read_tools_var('paths', 'art', 'none')"), "none");
    EXPECT_TRUE(fixture.logged("Can't read tools variable: [tools.ini] NOT exist"));
}

} // namespace
} // namespace kv
