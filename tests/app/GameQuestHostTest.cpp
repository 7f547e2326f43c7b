// The quest runtime inside the game: its calls reach the game's scripts,
// the model being placed gets the current quest's records of its name, and
// a new game resets and empties the runtime.
#include "app/GameCore.h"
#include "app/GameCoreFixture.h"
#include "app/GameState.h"
#include "core/script/LuaTestState.h"
#include "core/script/ScriptEngine.h"
#include "core/session/SaveGame.h"
#include "model/Model.h"
#include "scene/Scene.h"
#include "scene/pose/KvPoseModel.h"
#include "story/QuestLogic.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

using GameQuests = test::HarbourGameTest;

TEST_F(GameQuests, QuestCallsReachTheGameScripts)
{
    lua_State* L = app->scriptEngine().state();
    ASSERT_EQ(test::executeLua(L,
                               "seen = ''\n"
                               "function quest_ready() seen = seen .. 'ready;' return true end\n"
                               "function quest_cmd(name) seen = seen .. name .. ';' end",
                               false),
              "");
    QuestLogic& quests = app->quests();
    QuestCall ready;
    ready.name.assign("ready");
    EXPECT_TRUE(quests.runCall(ready, true, false));
    EXPECT_TRUE(quests.runCall(ready, false, true));
    QuestCall missing;
    missing.name.assign("missing");
    EXPECT_FALSE(quests.runCall(missing, false, false));
    EXPECT_EQ(test::executeLua(L, "return seen", true), "ready;quest_ready;");
}

TEST_F(GameQuests, APlacedModelTakesTheCurrentQuestsRecordsOfItsName)
{
    QuestLogic& quests = app->quests();
    quests.current().name.assign("harbour_quest");
    KvPose_Model crate;
    crate.setName("crate");
    crate.modelName = "cube";
    ASSERT_TRUE(crate.createInstance(0));
    ASSERT_NE(scene->findModel("crate"), nullptr);
    // The placement looked the current quest's table up (making it) and
    // made no record.
    ASSERT_NE(quests.objectStates().findTable("harbour_quest"), nullptr);
    EXPECT_FALSE(quests.defined("harbour_quest", "crate"));
    crate.releaseInstance();
}

TEST_F(GameQuests, ANewGameResetsThenEmptiesTheRuntime)
{
    QuestLogic& quests = app->quests();
    quests.setFlag(QuestLogic::FLAG_GLOBAL, true);
    quests.current().name.assign("harbour_quest");
    quests.setAction("harbour_quest", "cube", 0);
    quests.stack().push("later", "", "", 0);
    ASSERT_TRUE(app->session().newGame());
    EXPECT_TRUE(quests.objectStates().tables().entries().empty());
    EXPECT_TRUE(quests.stack().empty());
    EXPECT_STREQ(quests.name(), "harbour_quest");
    EXPECT_TRUE(quests.global());
}

} // namespace
} // namespace kv
