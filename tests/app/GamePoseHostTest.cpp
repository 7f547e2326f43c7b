// The game's pose host on a loaded scene: installed while the game lives,
// the poses of a waypoint set make their objects in the current scene
// through it, and a model's scale reaches the physics model it is bound to.
#include "app/GameCommands.h"
#include "app/GameCoreFixture.h"
#include "app/GamePoseHost.h"
#include "character/PhysicsModel.h"
#include "core/script/ScriptEngine.h"
#include "core/script/ScriptEvent.h"
#include "model/Model.h"
#include "scene/Light.h"
#include "scene/Scene.h"
#include "scene/pose/KvPoseEffect.h"
#include "scene/pose/KvPoseModel.h"
#include "scene/pose/KvPoseTrigger.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

struct GamePoses : ::testing::Test {
    test::GameCoreFixture game;
    test::TestGame* app = nullptr;
    Scene* scene = nullptr;

    void SetUp() override
    {
        game.folder.script("main.lua", test::HARBOUR_ON_ENTER);
        ASSERT_TRUE(game.folder.build());
        app = &game.make();
        ASSERT_TRUE(app->initSystem());
        ASSERT_TRUE(app->initEngine());
        app->scriptEngine().queueEvent(ScriptEvent("enter"));
        app->scriptEngine().dispatchEvents();
        scene = app->commands().currentScene();
        ASSERT_NE(scene, nullptr) << game.logTexts().back();
    }
};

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
    PhysicsModel body("crate");
    body.setPosition({5.0f, 6.0f, 7.0f});
    model->physicsModel = &body;
    crate.applyToInstance(false);
    EXPECT_EQ(body.scale(), crate.size);
    EXPECT_EQ(body.position(), (Vector3{5.0f, 6.0f, 7.0f}));
    EXPECT_TRUE(body.teleported);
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

} // namespace
} // namespace kv
