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
#include "scene/pose/KvPose.h"

#include <gtest/gtest.h>

#include <numbers>

namespace kv {
namespace {

// Turned a quarter about the vertical axis, off the default camera's place.
const PoseMatrix SCREEN_PLACE{
    Matrix3{{Vector3{0.0f, 0.0f, -1.0f}, Vector3{0.0f, 1.0f, 0.0f}, Vector3{1.0f, 0.0f, 0.0f}}},
    Vector3{4.0f, 0.0f, 2.0f}};

// Each test starts from a fresh game that has already loaded the scene. The app and scene pointers
// only borrow from the game member, which owns the application object, so they are good only as
// long as its core is.
struct GameCameraPlacing : ::testing::Test {
    test::GameCoreFixture game;
    test::TestGame* app = nullptr;
    Scene* scene = nullptr;

    void SetUp() override
    {
        game.folder.script("main.lua", test::HARBOUR_ON_ENTER);
        // Two of the tests look for camera lines in the log, so the setting is written before the
        // game starts.
        game.folder.gameIni("[debug]\ncamera_log = yes\n");
        ASSERT_TRUE(game.folder.build());
        scene = game.makeAndEnter();
        app = game.core.get();
        ASSERT_NE(scene, nullptr) << game.logTexts().back();
    }
    // No test here advances the fixture's fake clock; a frame's length is given by the seconds
    // passed to after().
    CurrentTime now() const { return CurrentTime(app->clocks(), -1.0); }
    // A frame whose clocks moved on by `seconds`.
    CurrentTime after(double seconds) const { return CurrentTime(app->clocks(), seconds); }
    // Asks the scene again on each call and dereferences the answer unchecked, so the scene must
    // have a current camera when this is used.
    CameraCore& camera() { return *scene->currentSceneCamera(); }
};

TEST_F(GameCameraPlacing, TheObserverCameraFollowsThePointerControl)
{
    ASSERT_TRUE(app->commands().setCameraMode(CAMERA_OBSERVER, now()));
    app->input().cameraControl().placeAt(SCREEN_PLACE);
    ASSERT_TRUE(scene->update(now(), 0));
    EXPECT_EQ(camera().pose(), app->input().cameraControl().output());
    // The check above would also pass if camera and control had both stayed at some other place;
    // this one ties them to the place that was set.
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

// The sprite is deleted before the mode changes, since the change itself looks for it. The change
// still succeeds and logs the failure.
TEST_F(GameCameraPlacing, InMode2dWithoutAScreenSpriteTheCameraStays)
{
    ASSERT_TRUE(scene->deleteSprite(scene->findSprite(app->commands().scene_screenName())));
    ASSERT_TRUE(app->commands().setCameraMode(CAMERA_2D, now()));
    EXPECT_TRUE(game.logged("Fail assign camera position to NULL screen"));
    // Taken after the mode change, so the comparison covers what the update does, not what the
    // change did.
    const PoseMatrix before = camera().pose();
    ASSERT_TRUE(scene->update(now(), 0));
    EXPECT_EQ(camera().pose(), before);
}

// The scene's camera waypoint "default" stands at (0, 0, -3).
const Vector3 DEFAULT_CAMERA_PLACE{0.0f, 0.0f, -3.0f};

TEST_F(GameCameraPlacing, PlayedWordsHoldThePlayerCameraThenTheModeTakesOver)
{
    ASSERT_TRUE(app->commands().setCameraMode(CAMERA_OBSERVER, now()));
    app->input().cameraControl().placeAt(SCREEN_PLACE);
    ASSERT_TRUE(app->commands().cameraCommands("[1 default]", now()));
    // The words take over the frame's mode as soon as they are accepted, before any update has
    // run.
    EXPECT_EQ(app->commands().frameCameraMode(), CAMERA_PLAYER);
    EXPECT_EQ(app->commands().gameCameraMode(), CAMERA_OBSERVER) << "the game's own mode stays";
    ASSERT_TRUE(scene->update(after(0.25), 0));
    EXPECT_EQ(camera().pose().origin, DEFAULT_CAMERA_PLACE);
    // With the frame above this makes seven frames of 0.25, or 1.75 seconds, by which time the
    // words have run out.
    for (int frame = 0; frame < 6; ++frame)
        ASSERT_TRUE(scene->update(after(0.25), 0));
    EXPECT_EQ(app->commands().frameCameraMode(), CAMERA_OBSERVER) << "the words have ended";
    // Placed afresh so that the last check doesn't depend on what happened to the control while
    // the words played.
    app->input().cameraControl().placeAt(SCREEN_PLACE);
    ASSERT_TRUE(scene->update(after(0.25), 0));
    EXPECT_EQ(camera().pose().origin, SCREEN_PLACE.origin) << "the pointer control places it again";
}

// Plays the same word with and without the mark, then switches to the fixed camera to see where
// the free rig was left.
TEST_F(GameCameraPlacing, AHandOverWordLeavesTheRigsWhereItPlacedTheCamera)
{
    // The fixed camera is the free rig; only a word with "!" moves it.
    for (const bool handOver : {false, true}) {
        SCOPED_TRACE(handOver ? "[1 !default]" : "[1 default]");
        ASSERT_TRUE(app->commands().setCameraMode(CAMERA_OBSERVER, now()));
        // Both passes share one game, so the rig is put back at the start of each; otherwise the
        // second would begin wherever the first left it.
        app->input().freeRig().setFromPose(SCREEN_PLACE, now());
        ASSERT_TRUE(app->commands().cameraCommands(handOver ? "[1 !default]" : "[1 default]", now()));
        for (int frame = 0; frame < 8; ++frame)
            ASSERT_TRUE(scene->update(after(0.25), 0));
        ASSERT_EQ(app->commands().frameCameraMode(), CAMERA_OBSERVER);
        ASSERT_TRUE(app->commands().setCameraMode(CAMERA_FIXED, now()));
        ASSERT_TRUE(scene->update(after(0.25), 0));
        // With the mark the rig ends at the waypoint, (0, 0, -3); without it the rig is still at
        // (4, 0, 2).
        EXPECT_EQ(camera().pose().origin, handOver ? DEFAULT_CAMERA_PLACE : SCREEN_PLACE.origin);
    }
}

TEST_F(GameCameraPlacing, TheFixedCameraLooksTheWayItsWaypointIsTurned)
{
    KvPose* waypoint = scene->findWaypointOfKind(KVPOSE_CAMERA, "default");
    ASSERT_NE(waypoint, nullptr);
    struct Case {
        float degrees;
        Vector3 look;
    };
    const Case cases[] = {
        {0.0f, {0.0f, 0.0f, 1.0f}},
        {90.0f, {1.0f, 0.0f, 0.0f}},
        {180.0f, {0.0f, 0.0f, -1.0f}},
        {-90.0f, {-1.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        waypoint->pose.rotation = PoseMatrix::fromAxisAngle(c.degrees * std::numbers::pi_v<float> / 180.0f,
                                                            Vector3{0.0f, 1.0f, 0.0f});
        // Named again in every case, after the waypoint has been turned, so that the new rotation
        // is the one in use.
        ASSERT_TRUE(app->commands().setCameraPose("default", 1.5f));
        ASSERT_TRUE(app->commands().setCameraMode(CAMERA_FIXED, now()));
        ASSERT_TRUE(scene->update(after(0.25), 0));
        const PoseMatrix& pose = camera().pose();
        // The camera looks along the negative of its third row.
        const Vector3 looking = pose.rotation.row[2] * -1.0f;
        EXPECT_NEAR(looking.x, c.look.x, 1e-4f);
        EXPECT_NEAR(looking.z, c.look.z, 1e-4f);
        // At 90 degrees the look is (1, 0, 0), so the camera belongs at (-1.5, 0, -3); at 0
        // degrees it belongs at (0, 0, -4.5).
        const Vector3 back = DEFAULT_CAMERA_PLACE - c.look * 1.5f;
        EXPECT_NEAR(pose.origin.x, back.x, 1e-4f) << "pulled back from the way it looks";
        EXPECT_NEAR(pose.origin.z, back.z, 1e-4f);
    }
}

TEST_F(GameCameraPlacing, WordsLookAtTheEntitiesTheyName)
{
    // The cube stands at the origin; from (0, 0, -3) it lies along +z.
    ASSERT_TRUE(app->commands().cameraCommands("[5 default *cube:0]", now()));
    ASSERT_TRUE(scene->update(after(0.25), 0));
    EXPECT_EQ(camera().pose().origin, DEFAULT_CAMERA_PLACE);
    const Vector3 looking = camera().pose().rotation.row[2] * -1.0f;
    // The look has unit length, so a z near 1 leaves almost nothing for x and y.
    EXPECT_NEAR(looking.z, 1.0f, 1e-4f);
    // Only one 0.25 second frame has run, so the scene is popped while the words are still
    // playing. From here camera() is no longer used, as it goes through the popped scene.
    ASSERT_TRUE(scene->pop(false));
    EXPECT_NE(app->commands().frameCameraMode(), CAMERA_PLAYER) << "the words go with the scene";
}

} // namespace
} // namespace kv
