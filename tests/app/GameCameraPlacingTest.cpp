// The game's scene camera placed by its scene's update from the game's own
// sources: the input core's pointer control in Observer, and in mode 2d the
// scene's screen sprite, which the mode's change names in the camera log.
#include "app/GameCommands.h"
#include "app/GameCoreFixture.h"
#include "core/time/CurrentTime.h"
#include "input/InputCore.h"
#include "scene/CameraCore.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// Turned a quarter about the vertical axis, off the default camera's place.
const PoseMatrix SCREEN_PLACE{
    Matrix3{{Vector3{0.0f, 0.0f, -1.0f}, Vector3{0.0f, 1.0f, 0.0f}, Vector3{1.0f, 0.0f, 0.0f}}},
    Vector3{4.0f, 0.0f, 2.0f}};

struct GameCameraPlacing : ::testing::Test {
    test::GameCoreFixture game;
    test::TestGame* app = nullptr;
    Scene* scene = nullptr;

    void SetUp() override
    {
        game.folder.script("main.lua", test::HARBOUR_ON_ENTER);
        game.folder.gameIni("[debug]\ncamera_log = yes\n");
        game.folder.dir.write("src/data.txt", "[game#.pak]\nscripts.lua >> scripts\nvar.ptxt4 >> variables\n"
                                              "loc.ptxt4 >> locale\nlight.ls >> lighting\nscene.ms4 >> scenes\n"
                                              "sky.sky >> sky\nwaypoints.wp >> waypoints\n"
                                              "sprite.sprite >> sprites\n");
        ASSERT_TRUE(game.folder.build());
        scene = game.makeAndEnter();
        app = game.core.get();
        ASSERT_NE(scene, nullptr) << game.logTexts().back();
    }
    CurrentTime now() const { return CurrentTime(app->clocks(), -1.0); }
    CameraCore& camera() { return *scene->currentSceneCamera(); }
};

TEST_F(GameCameraPlacing, TheObserverCameraFollowsThePointerControl)
{
    ASSERT_TRUE(app->commands().setCameraMode(CAMERA_OBSERVER, now()));
    app->input().cameraControl().placeAt(SCREEN_PLACE);
    ASSERT_TRUE(scene->update(now(), 0));
    EXPECT_EQ(camera().pose(), app->input().cameraControl().output());
    EXPECT_EQ(camera().pose().origin, SCREEN_PLACE.origin);
}

TEST_F(GameCameraPlacing, InMode2dTheCameraTakesTheScreenSpritesPose)
{
    Sprite* screen = scene->findSprite(app->commands().scene_screenName());
    ASSERT_NE(screen, nullptr);
    screen->setPose(SCREEN_PLACE);
    ASSERT_TRUE(app->commands().setCameraMode(CAMERA_2D, now()));
    EXPECT_TRUE(game.logged("Assign camera position to screen [screen]"));
    ASSERT_TRUE(scene->update(now(), 0));
    EXPECT_EQ(camera().pose(), SCREEN_PLACE);
    EXPECT_TRUE(scene->showsScreen());
}

TEST_F(GameCameraPlacing, InMode2dWithoutAScreenSpriteTheCameraStays)
{
    ASSERT_TRUE(scene->deleteSprite(scene->findSprite(app->commands().scene_screenName())));
    ASSERT_TRUE(app->commands().setCameraMode(CAMERA_2D, now()));
    EXPECT_TRUE(game.logged("Fail assign camera position to NULL screen"));
    const PoseMatrix before = camera().pose();
    ASSERT_TRUE(scene->update(now(), 0));
    EXPECT_EQ(camera().pose(), before);
}

} // namespace
} // namespace kv
