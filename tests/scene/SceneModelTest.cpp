// The stand-in scene on a render core over the null device: pushed, it shows
// the game's cube as a model drawn through the render queue; a game without
// the chunk shows none; a locked queue refuses the model; popping lets go of
// it; a hidden model (the cube or any other) is not drawn, from the frame it
// is hidden in; and refreshed models make their
// device copy again.
#include "model/Model.h"
#include "model/ChunkModelContext.h"
#include "scene/SceneDeviceFixture.h"
#include "render/pass/queue/RenderQueue.h"
#include "scene/ObjectRepository.h"
#include "scene/Scene.h"
#include "support/StreamBytes.h"
#include "support/SceneResources.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

std::string cubeChunk()
{
    std::unique_ptr<KvMeshStream> stream = KvMeshStream::create(2, 36);
    MemoryStream out;
    EXPECT_GT(KvMeshStream::writeChunk(*stream, out), 0);
    return test::contentsOf(out);
}

class SceneModelTest : public testing::Test, protected test::SceneDeviceFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(makeDevice(windowed(160, 120)) && render.initialize() && render.allocate_device());
        // Set up, the scene has its camera "default" to draw by.
        scene.setLightSets(lights.get());
        scene.setSceneData(lights.scenes()->findOrCreate("harbour", false), nullptr);
        ASSERT_TRUE(scene.initialize());
        host.scene = &scene;
    }
    void TearDown() override
    {
        host.scene = nullptr;
        (void)scene.release();
    }
    int32_t drawsOfAFrame()
    {
        system->log().clear();
        EXPECT_TRUE(render.renderFrame());
        EXPECT_TRUE(device().endScene());
        return callCount("drawPrimitive");
    }

    // "harbour" places the cube, the lamp and the sprite "screen".
    test::SceneResources lights{{"harbour"}, {}, {{"harbour", test::HARBOUR_SCENE_SOURCE}}};
    ObjectRepository objects;
    Scene scene{"harbour", &render, nullptr, &objects};
};

TEST_F(SceneModelTest, APushedSceneDrawsItsCubeThroughTheQueueUntilItIsPopped)
{
    host.files["mesh/cube.kvms"] = cubeChunk();
    EXPECT_EQ(drawsOfAFrame(), 0);
    ASSERT_TRUE(scene.push());
    ASSERT_EQ(scene.renderModelCount(), 1);
    EXPECT_EQ(render.queue().objectCount(), 1);
    EXPECT_EQ(drawsOfAFrame(), 1);
    EXPECT_EQ(system->log().last("drawPrimitive")->text(), "drawPrimitive(4, 0, 12)");
    ASSERT_TRUE(scene.pop());
    EXPECT_EQ(render.queue().objectCount(), 0);
    EXPECT_EQ(drawsOfAFrame(), 0);
}

TEST_F(SceneModelTest, TheCubeVanishesFromTheFrameWhileItsObjectIsHidden)
{
    host.files["mesh/cube.kvms"] = cubeChunk();
    ASSERT_TRUE(scene.push());
    EXPECT_EQ(drawsOfAFrame(), 1);
    // The frame's render update runs before its draw lists are built: the
    // change shows in the very next frame.
    (void)scene.findModel(Scene::CUBE_CHUNK)->setVisible(false, -1.0f);
    EXPECT_EQ(drawsOfAFrame(), 0);
    (void)scene.findModel(Scene::CUBE_CHUNK)->setVisible(true, -1.0f);
    EXPECT_EQ(drawsOfAFrame(), 1);
    ASSERT_TRUE(scene.pop());
}

TEST_F(SceneModelTest, AnyModelHiddenInAFrameLeavesThatFrame)
{
    // The lamp drawn with the cube's mesh: two draws a frame.
    host.files["mesh/cube.kvms"] = cubeChunk();
    host.files["mesh/lamp.kvms"] = cubeChunk();
    ASSERT_TRUE(scene.push());
    ASSERT_EQ(scene.renderModelCount(), 2);
    EXPECT_EQ(drawsOfAFrame(), 2);
    Model* lamp = scene.findModel("lamp");
    ASSERT_NE(lamp, nullptr);
    (void)lamp->setVisible(false, -1.0f);
    EXPECT_EQ(drawsOfAFrame(), 1);
    (void)lamp->setVisible(true, -1.0f);
    EXPECT_EQ(drawsOfAFrame(), 2);
    ASSERT_TRUE(scene.pop());
}

TEST_F(SceneModelTest, AGameWithoutTheChunkShowsNoCubeAndSaysNothing)
{
    log->clear();
    ASSERT_TRUE(scene.push());
    EXPECT_EQ(scene.renderModelCount(), 0);
    EXPECT_EQ(log->recordCount(), 0);
}

TEST_F(SceneModelTest, ALockedQueueRefusesTheModel)
{
    host.files["mesh/cube.kvms"] = cubeChunk();
    render.queue().setLocked(true);
    ASSERT_TRUE(scene.push());
    EXPECT_EQ(scene.renderModelCount(), 0);
    EXPECT_EQ(lastLine(), "Can't create render object [harbour/cube]: Render context locked");
    render.queue().setLocked(false);
}

TEST_F(SceneModelTest, RefreshedModelsMakeTheirDeviceCopyAgainAtTheNextDraw)
{
    host.files["mesh/cube.kvms"] = cubeChunk();
    ASSERT_TRUE(scene.push());
    EXPECT_EQ(drawsOfAFrame(), 1);
    EXPECT_EQ(callCount("createVertexBuffer"), 1) << "made at the first draw";
    EXPECT_EQ(drawsOfAFrame(), 1);
    EXPECT_EQ(callCount("createVertexBuffer"), 0);
    ASSERT_TRUE(render.allocateRenderData(true));
    EXPECT_EQ(drawsOfAFrame(), 1);
    EXPECT_EQ(callCount("createVertexBuffer"), 1);
    ASSERT_TRUE(scene.pop());
}

} // namespace
} // namespace kv
