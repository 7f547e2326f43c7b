// The scene's own chores in its update operations, by camera mode: the
// camera follows the cursor and a changed lighting is worked out again only
// while the world runs (every mode but Stillframe); the scene's timers count
// game time in every mode; the forced sub-step after a restore ends with the
// first simulate; the mirror's view of the current camera is undone with
// what the camera saw.
#include "core/log/Logger.h"
#include "core/time/CurrentTime.h"
#include "model/Model.h"
#include "core/timer/TimerCore.h"
#include "model/Model.h"
#include "scene/ObjectRepository.h"
#include "scene/Scene.h"
#include "render/pass/RenderCamera.h"
#include "scene/SceneHost.h"
#include "scene/SceneModelHost.h"
#include "scene/FakeSceneHost.h"
#include "support/SceneResources.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv {
namespace {

struct ModeCase {
    int32_t cameraMode;
    bool worldRuns;
    const char* what;
};

constexpr ModeCase MODE_CASES[] = {
    {0, true, "observer"},
    {1, true, "game"},
    {SceneHost::CAMERA_MODE_STILLFRAME, false, "still frame"},
    {12, true, "player"},
};

class SceneUpdateTest : public testing::Test {
protected:
    void SetUp() override
    {
        objects.setHost(&host);
        objects.setLightSets(lights.get());
        objects.setSceneData(lights.scenes(), lights.skies(), nullptr);
        scene = objects.scene(objects.createScene("harbour"));
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(scene->initialize());
    }
    void TearDown() override { (void)scene->release(); }

    ScopedLogger log;
    test::FakeSceneHost host;
    // "harbour" places the cube, the lamp and the sprite "screen".
    test::SceneResources lights{{"harbour"}, {}, {{"harbour", test::HARBOUR_SCENE_SOURCE}}};
    ObjectRepository objects;
    Scene* scene = nullptr;
    CurrentTime time;
};

TEST_F(SceneUpdateTest, TheCameraFollowsTheCursorOnlyWhileTheWorldRuns)
{
    for (const ModeCase& mode : MODE_CASES) {
        SCOPED_TRACE(mode.what);
        host.cameraMode = mode.cameraMode;
        (void)scene->currentSceneCamera()->reset(time);
        EXPECT_TRUE(scene->worldRuns() == mode.worldRuns);
        // The cube is in view. The first update finds its action
        // item, the second announces it.
        scene->findModel("cube")->flags |= ModelFlag::IN_VIEW;
        EXPECT_TRUE(scene->update(time, 0));
        EXPECT_TRUE(scene->update(time, 0));
        int32_t item = -1;
        const Model* announced = scene->announcedActionModel(item);
        EXPECT_EQ(announced ? announced->name() : "", mode.worldRuns ? "cube" : "");
    }
}

TEST_F(SceneUpdateTest, TheSceneShowsItsScreenOnlyThroughAScreenCamera)
{
    struct Case {
        int32_t cameraMode;
        bool screen;
    } cases[] = {{9, true}, {0, false}, {10, false}, {12, false}};
    for (const Case& c : cases) {
        host.cameraMode = c.cameraMode;
        EXPECT_EQ(scene->showsScreen(), c.screen) << c.cameraMode;
    }
    // A camera of its own kind shows what its kind shows, whatever the mode.
    scene->currentSceneCamera()->setMode(CK_SCREEN);
    EXPECT_TRUE(scene->showsScreen());
}

TEST_F(SceneUpdateTest, AChangedLightingIsWorkedOutAtTheRenderUpdateOnlyWhileTheWorldRuns)
{
    for (const ModeCase& mode : MODE_CASES) {
        SCOPED_TRACE(mode.what);
        host.cameraMode = mode.cameraMode;
        ASSERT_TRUE(scene->push());
        ASSERT_TRUE(scene->pop());
        ASSERT_EQ(scene->sceneFlags & Scene::SCENE_LIGHTING_CHANGED, Scene::SCENE_LIGHTING_CHANGED);
        EXPECT_TRUE(scene->renderUpdate(time, 0));
        EXPECT_EQ(scene->sceneFlags & Scene::SCENE_LIGHTING_CHANGED,
            mode.worldRuns ? 0u : Scene::SCENE_LIGHTING_CHANGED);
    }
}

TEST_F(SceneUpdateTest, TheFirstSimulateEndsTheForcedSubStepWhateverTheMode)
{
    for (const ModeCase& mode : MODE_CASES) {
        SCOPED_TRACE(mode.what);
        host.cameraMode = mode.cameraMode;
        scene->sceneFlags |= Scene::SCENE_FORCE_DUE;
        EXPECT_TRUE(scene->frameUpdate(time, 0));
        EXPECT_NE(scene->sceneFlags & Scene::SCENE_FORCE_DUE, 0u) << "only simulate ends it";
        EXPECT_TRUE(scene->simulate(time, 0));
        EXPECT_EQ(scene->sceneFlags & Scene::SCENE_FORCE_DUE, 0u);
    }
}

TEST_F(SceneUpdateTest, TheScenesTimersCountGameTimeEvenWhileTheWorldStandsStill)
{
    TimerItem* tick = scene->timers().create("tick", 100.0, nullptr, false);
    ASSERT_NE(tick, nullptr);
    time.game.delta = 0.25;
    time.world.delta = 0.5;
    double expected = 0.0;
    for (const ModeCase& mode : MODE_CASES) {
        SCOPED_TRACE(mode.what);
        host.cameraMode = mode.cameraMode;
        EXPECT_TRUE(scene->updateTimers(time));
        expected += 0.25;
        EXPECT_DOUBLE_EQ(tick->elapsed, expected);
    }
}

TEST_F(SceneUpdateTest, ItsModelsSeeTheCurrentCamerasPosition)
{
    ASSERT_TRUE(scene->push());
    const RenderCamera* camera = scene->currentCamera();
    ASSERT_NE(camera, nullptr);
    Vector3 position;
    ASSERT_TRUE(scene->modelHost().cameraPosition(position));
    EXPECT_EQ(position, camera->pose.origin);
}

TEST_F(SceneUpdateTest, TheMirrorViewGivesBackTheCamerasPoseAndWhatItSees)
{
    host.cameraMode = 0;
    ASSERT_TRUE(scene->push());
    CameraCore* camera = scene->currentSceneCamera();
    ASSERT_NE(camera, nullptr);
    const PoseMatrix before = camera->pose();
    Model* cube = scene->findModel("cube");
    ASSERT_NE(cube, nullptr);
    scene->renderUpdate(time);
    ASSERT_TRUE(cube->inView()) << "the default camera looks at the cube";

    // Water far above: the moved camera looks level, high above the cube.
    platform::GfxPlane clip {};
    ASSERT_TRUE(scene->beginMirrorView({0.0f, 50.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, time, clip));
    EXPECT_FLOAT_EQ(camera->pose().origin.y, 100.0f - before.origin.y);
    EXPECT_FLOAT_EQ(scene->currentCamera()->pose.origin.y, 100.0f - before.origin.y) << "the renderer's camera moved";
    scene->renderUpdate(time);
    EXPECT_FALSE(cube->inView()) << "the mirror's render update judges from the moved camera";
    scene->endMirrorView(time);
    EXPECT_EQ(camera->pose(), before);
    // The shadow map, drawn before the frame's own render update, needs the
    // camera's own judgement back.
    EXPECT_TRUE(cube->inView());
    EXPECT_TRUE(scene->pop());
}

} // namespace
} // namespace kv
