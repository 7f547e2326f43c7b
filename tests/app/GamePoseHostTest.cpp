// The game's pose host on a loaded scene: installed while the game lives,
// the poses of a waypoint set make their objects in the current scene
// through it, and a model's scale reaches the physics model it is bound to.
#include "app/GameCommands.h"
#include "app/GameCoreFixture.h"
#include "app/GamePoseHost.h"
#include "character/PhysicsModel.h"
#include "core/script/ScriptEngine.h"
#include "core/script/ScriptEvent.h"
#include "core/variables/ScriptGlobals.h"
#include "core/variables/ScriptVariable.h"
#include "core/variables/VariablesCore.h"
#include "model/Model.h"
#include "scene/Light.h"
#include "scene/Scene.h"
#include "scene/pose/KvPoseEffect.h"
#include "scene/pose/KvPoseModel.h"
#include "scene/pose/KvPoseTrigger.h"
#include "scene/waypoint/WaypointDataInstance.h"
#include "scene/waypoint/WaypointDataRef.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

using GamePoses = test::HarbourGameTest;

TEST_F(GamePoses, PosesMakeTheirObjectsInTheCurrentScene)
{
    EXPECT_EQ(poseInstanceHost(), &app->poseHost());

    // The scene's waypoint set has its trigger "gate" already.
    KvPose_Trigger gate;
    gate.setName("porch");
    ASSERT_TRUE(gate.createInstance(0));
    EXPECT_GE(scene->triggers().find("porch"), 0);

    KvPose_Model crate;
    crate.setName("crate");
    crate.modelName = "cube";
    crate.size = {2.0f, 3.0f, 4.0f};
    ASSERT_TRUE(crate.createInstance(0));
    Model* model = scene->findModel("crate");
    ASSERT_NE(model, nullptr);
    PhysicsModel body("crate", nullptr);
    model->physicsModel = &body;
    crate.applyToInstance(false);
    EXPECT_EQ(body.scale(), crate.size);
    EXPECT_NE(body.flags() & PhysicsModel::FLAG_TELEPORTED, 0u);
    model->physicsModel = nullptr;

    KvPose_Light glow;
    glow.setName("glow");
    glow.lightDataName = "bulb";
    ASSERT_TRUE(glow.createInstance(0));
    ASSERT_NE(scene->findLight("glow"), nullptr);
    EXPECT_EQ(scene->findLight("glow")->dataName, "bulb");
    glow.dropInstance();
    EXPECT_TRUE(glow.push());
    EXPECT_EQ(glow.instance.word(), GameObjectLink::fromObject(scene->findLight("glow")).word());

    gate.releaseInstance();
    crate.releaseInstance();
    glow.releaseInstance();
    EXPECT_LT(scene->triggers().find("porch"), 0);
    EXPECT_EQ(scene->findModel("crate"), nullptr);
    EXPECT_EQ(scene->findLight("glow"), nullptr);
}

// A '$' pose of the scene's waypoint set draws its character from the
// game's chooser (the global table of the scene and the time of day): the
// game's query of the set finds it, and drawing again keeps the slot, so
// links to the character reach its successor.
TEST_F(GamePoses, RandomCharactersAreDrawnFromTheGlobalTableInTheirSlot)
{
    ScriptVariable* globals = app->variables().globals().root();
    ASSERT_NE(globals, nullptr);
    const std::string path = "npcrandomization.harbour.villager.day";
    ASSERT_TRUE(globals->create(path));
    ScriptVariable& table = *globals->get(path);
    ASSERT_TRUE(table.setType(VARIABLE_2D_ARRAY));
    table.appendChild("anim", VARIABLE_ARRAY).appendChild("villager_ann").setText("villager_ann.stay");
    table.appendChild("texture", VARIABLE_ARRAY).appendChild("").setNumber(-1.0f);
    table.appendChild("face-anim", VARIABLE_ARRAY).appendChild("").setText("");
    table.appendChild("frequency", VARIABLE_ARRAY).appendChild("").setNumber(1.0f);

    WaypointDataInstance* set = app->commands().scene_waypointsData();
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set, scene->waypointSet()->data());
    auto pose = std::make_unique<KvPose_Model>();
    pose->setName("villager#1");
    pose->modelName = "$villager";
    pose->pose = PoseMatrix::translation({4.0f, 0.0f, 1.0f});
    KvPose_Model& villager = *pose;
    ASSERT_TRUE(set->insert(std::move(pose)));

    scene->recreateRandomNpcs(true, true);
    Model* first = scene->findModel("villager#1");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->dataName, "villager_ann");
    EXPECT_EQ(first->flagsEx & (Model::FLAG2_NEW_RANDOM | Model::FLAG2_RANDOM), Model::FLAG2_RANDOM | Model::FLAG2_NEW_RANDOM);
    const uint32_t link = villager.instance.word();
    scene->recreateRandomNpcs(true, true);
    ASSERT_NE(scene->findModel("villager#1"), nullptr);
    EXPECT_EQ(villager.instance.word(), link);
    EXPECT_EQ(GameObjectLink::fromObject(scene->findModel("villager#1")).word(), link);
    villager.releaseInstance();
}

} // namespace
} // namespace kv
