// A data scene's models of model files on a render core over the null
// device: pushed, the scene's crate is drawn through its resource's render
// context in the render queue; popping lets go of it; a locked queue
// refuses the model; a hidden model (the crate or any other) is not drawn,
// from the frame it is hidden in; and after the render data is let go and
// allocated again (a device reset) the models draw from device buffers made
// again.
#include "model/Model.h"
#include "model/data/ModelFiles.h"
#include "render/pass/queue/RenderQueue.h"
#include "scene/ObjectRepository.h"
#include "scene/Scene.h"
#include "scene/SceneDeviceFixture.h"
#include "scene/SceneModelRendering.h"
#include "support/PackageGame.h"
#include "support/SceneResources.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kv {
namespace {

// A crate and a barrel in front of the scene's camera.
constexpr const char* HARBOUR_MODELS = "scene harbour\nmodel crate_01 crate 0 0 4\nmodel barrel_01 barrel 1.5 0 4\n";
constexpr const char* BARREL_SOURCE = R"(
element staves
material kind 3 texture procwhitemap weight 1
lod 0 cylinder 0.4 0.9 12
lod 1 cylinder 0.4 0.9 8
lod 2 cylinder 0.4 0.9 6
)";

class SceneModelTest : public testing::Test, protected test::SceneDeviceFixture {
protected:
    void SetUp() override
    {
        KvModel::setKinds(&sceneModelKinds());
        ASSERT_TRUE(makeDevice(windowed(160, 120)) && render.initialize() && render.allocate_device());
        rendering = std::make_unique<test::SceneModelRendering>(render, host.clocks);
        // The game's packages hold the two models' files.
        test::looseModelFiles(game, {{"crate", test::CRATE_LIKE_SOURCE}, {"barrel", BARREL_SOURCE}});
        ASSERT_TRUE(game.build());
        host.paths.initialize({game.bin() + "/quorel", game.dir.file("share"), false});
        ASSERT_TRUE(host.database.initialize());
        // Set up, the scene has its camera "default" to draw by; its models
        // hold their data, which the game's loading step allocates.
        scene.setLightSets(lights.get());
        scene.setSceneData(lights.scenes()->findOrCreate("harbour", false), nullptr);
        ASSERT_TRUE(scene.initialize());
        host.scene = &scene;
        ASSERT_TRUE(render.allocateRenderData(false));
    }
    void TearDown() override
    {
        host.scene = nullptr;
        (void)scene.release();
        render.release();
        rendering.reset();
        KvModel::setKinds(nullptr);
    }
    int32_t drawsOfAFrame()
    {
        system->log().clear();
        EXPECT_TRUE(render.renderFrame());
        EXPECT_TRUE(device().endScene());
        return callCount("drawIndexedPrimitive") + callCount("drawPrimitive");
    }
    test::PackageGame game {"[data#.pak]\nmodel.mh4 >> models\nmodel.mx4 >> models\n"};
    test::SceneResources lights{{"harbour"}, {}, {{"harbour", HARBOUR_MODELS}}};
    ObjectRepository objects;
    std::unique_ptr<test::SceneModelRendering> rendering;
    Scene scene{"harbour", &render, nullptr, &objects};
};

TEST_F(SceneModelTest, APushedSceneDrawsItsModelsThroughTheirResourcesContextsUntilItIsPopped)
{
    EXPECT_EQ(drawsOfAFrame(), 0);
    ASSERT_TRUE(scene.push());
    EXPECT_EQ(render.queue().objectCount(), 2) << "one render context per model resource";
    const int32_t draws = drawsOfAFrame();
    EXPECT_GE(draws, 2);
    ASSERT_TRUE(scene.pop());
    EXPECT_EQ(render.queue().objectCount(), 0);
    EXPECT_EQ(drawsOfAFrame(), 0);
}

TEST_F(SceneModelTest, AnyModelHiddenInAFrameLeavesThatFrame)
{
    // The frame's render update runs before its draw lists are built: the
    // change shows in the very next frame.
    ASSERT_TRUE(scene.push());
    const int32_t both = drawsOfAFrame();
    for (const char* name : {"crate_01", "barrel_01"}) {
        SCOPED_TRACE(name);
        Model* model = scene.findModel(name);
        ASSERT_NE(model, nullptr);
        (void)model->setVisible(false, -1.0f);
        const int32_t without = drawsOfAFrame();
        EXPECT_GT(without, 0) << "the other model still draws";
        EXPECT_LT(without, both);
        (void)model->setVisible(true, -1.0f);
        EXPECT_EQ(drawsOfAFrame(), both);
    }
    ASSERT_TRUE(scene.pop());
}

TEST_F(SceneModelTest, ALockedQueueRefusesTheModels)
{
    render.queue().setLocked(true);
    (void)scene.push();
    // The game's logger is the package game's, made after the device's.
    bool refused = false;
    for (int32_t i = 0; i < game.log->recordCount(); ++i)
        refused = refused || game.log->record(i).text == "Can't push model [crate_01] (crate): render context locked";
    EXPECT_TRUE(refused) << game.log->lastText();
    render.queue().setLocked(false);
    EXPECT_EQ(render.queue().objectCount(), 0);
    EXPECT_EQ(drawsOfAFrame(), 0);
}

TEST_F(SceneModelTest, AfterADeviceResetTheModelsDrawFromBuffersMadeAgain)
{
    ASSERT_TRUE(scene.push());
    const int32_t draws = drawsOfAFrame();
    EXPECT_EQ(callCount("createVertexBuffer"), 0) << "made when the data was allocated";
    EXPECT_EQ(drawsOfAFrame(), draws);
    system->log().clear();
    render.deallocateRenderData();
    ASSERT_TRUE(render.allocateRenderData(true));
    EXPECT_GT(callCount("createVertexBuffer"), 0);
    EXPECT_EQ(drawsOfAFrame(), draws);
    ASSERT_TRUE(scene.pop());
}

} // namespace
} // namespace kv
