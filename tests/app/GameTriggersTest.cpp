// The script object `trigger` on a loaded scene with the trigger "door", and
// the game core's trigger commands: what scripts are answered, what they are
// told about missing triggers, and the handler names they set.
#include "app/GameCommands.h"
#include "app/GameCore.h"
#include "app/GameCoreFixture.h"
#include "core/script/LuaTestState.h"
#include "core/script/ScriptEngine.h"
#include "core/script/ScriptEvent.h"
#include "scene/Scene.h"
#include "scene/pose/KvPoseModel.h"
#include "scene/pose/KvPoseTrigger.h"
#include "scene/trigger/TriggerStatic.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

namespace kv {
namespace {

struct ScriptTriggers : test::HarbourGameTest {
    void SetUp() override
    {
        HarbourGameTest::SetUp();
        if (HasFatalFailure())
            return;
        KvPose_Trigger door;
        door.setName("door");
        ASSERT_NE(scene->triggers().addTrigger(door), nullptr);
    }
    // The value of the Lua expression, as text.
    std::string eval(const std::string& expression)
    {
        return test::executeLua(app->scriptEngine().state(), "return " + expression, true);
    }
};

TEST_F(ScriptTriggers, ScriptsAskTheCurrentScenesTriggers)
{
    EXPECT_TRUE(game.logged(" Cannot create static trigger [door]: physics scene not found"));
    struct Case {
        const char* expression;
        const char* answer;
        const char* message;
    };
    const Case cases[] = {
        {"trigger:classof()", "Trigger", nullptr},
        {"trigger:test('door')", "true", nullptr},
        {"trigger:test('tower')", "false", nullptr},
        {"trigger:enable('door', true)", "false", " Can't find assigned physics trigger object for trigger [door]"},
        {"trigger:enable('door', false)", "false", nullptr},
        {"trigger:enable('tower', true)", "false", " Can't find trigger with name [tower]"},
        {"trigger:count('door')", "0", nullptr},
        {"trigger:count('tower')", "0", " Can't find trigger with name [tower]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        const size_t before = game.logTexts().size();
        EXPECT_EQ(eval(c.expression), c.answer);
        const size_t after = game.logTexts().size();
        if (c.message) {
            EXPECT_TRUE(game.logged(c.message));
            EXPECT_GT(after, before);
        } else {
            EXPECT_EQ(after, before) << game.logTexts().back();
        }
    }
}

TEST_F(ScriptTriggers, TheHandlerNamesAreTheSavedOnes)
{
    EXPECT_EQ(eval("trigger.onEnter"), "");
    lua_State* L = app->scriptEngine().state();
    ASSERT_EQ(luaL_dostring(L, "trigger.onEnter = 'door_opens'; trigger.onLeave = 'door_closes'"), 0)
        << lua_tostring(L, -1);
    EXPECT_EQ(eval("trigger.onEnter"), "door_opens");
    EXPECT_EQ(eval("trigger.onLeave"), "door_closes");
    // A name the saved state cannot hold is refused; the old one stays.
    ASSERT_EQ(luaL_dostring(L, "trigger.onEnter = string.rep('x', 3000)"), 0) << lua_tostring(L, -1);
    EXPECT_EQ(eval("trigger.onEnter"), "door_opens");
}

TEST_F(ScriptTriggers, TheGameCoreFindsAndMakesTriggersInTheCurrentScene)
{
    Trigger* door = app->commands().scene_findTrigger("door");
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->GameObject::name(), scene->GameObject::name() + ".door");
    // The scene's waypoint set has the trigger "gate"; "porch" is new.
    EXPECT_EQ(app->commands().scene_findTrigger("porch"), nullptr);
    EXPECT_EQ(app->commands().scene_triggerName("porch"), "^porch");
    KvPose_Model porch;
    porch.setName("porch");
    porch.modelName = "^";
    TriggerStatic* made = app->commands().scene_createModelTrigger(porch);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(app->commands().scene_findTrigger(app->commands().scene_triggerName("porch").c_str()), made);
    EXPECT_EQ(eval("trigger:test('^porch')"), "true");
}

} // namespace
} // namespace kv
