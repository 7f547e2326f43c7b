// Where a scene's current camera takes its pose at each update, by the kind
// the game camera mode gives it: the pointer control, the three input rigs
// (the host's sources), the scene's own screen sprite, or nothing; a source
// with nothing to give leaves the camera where it stands. What its focus
// follows into the game's view values: the scene's look target, else the
// main character's head while it is shown.
#include "core/log/Logger.h"
#include "core/time/CurrentTime.h"
#include "model/Model.h"
#include "scene/CameraBlenderFocus.h"
#include "scene/CameraCore.h"
#include "scene/CameraKinds.h"
#include "scene/CameraPoseSources.h"
#include "scene/FakeSceneHost.h"
#include "scene/ObjectRepository.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "support/SceneResources.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace kv {
namespace {

// Each source answers a pose of its own, one unit apart along x, unless
// told to have none.
struct FakePoseSources final : CameraPoseSources {
    // The request is noted before giving is looked at, so asked also lists a source that then had
    // nothing to give. On false the caller's pose is left unwritten.
    bool answer(const char* source, PoseMatrix& pose)
    {
        asked.emplace_back(source);
        if (!giving)
            return false;
        // std::map's at throws on an unknown name, so the strings passed by the overrides below
        // must match the keys of poses exactly.
        pose = poses.at(source);
        return true;
    }
    bool pointerControlPose(PoseMatrix& pose, const CurrentTime&) override { return answer("pointer", pose); }
    bool characterRigPose(PoseMatrix& pose, const CurrentTime&) override { return answer("character", pose); }
    bool freeRigPose(PoseMatrix& pose, const CurrentTime&) override { return answer("free", pose); }
    bool thirdPersonRigPose(PoseMatrix& pose, const CurrentTime&) override { return answer("third person", pose); }
    // The rig calls only keep the poses they were given, in call order, for a test to compare.
    void resetCharacterRig(const PoseMatrix& pose, const CurrentTime&) override { rigResets.push_back(pose); }
    void handPoseToRigs(const PoseMatrix& pose, const CurrentTime&) override { handed.push_back(pose); }

    // All these poses share the identity rotation and the height 2, so x alone tells them apart:
    // at(3.0f) stands at (3, 2, 0). The tests start from x = -5, which no source answers.
    static PoseMatrix at(float x) { return PoseMatrix{Matrix3::identity(), Vector3{x, 2.0f, 0.0f}}; }

    std::map<std::string, PoseMatrix> poses{
        {"pointer", at(1.0f)}, {"character", at(2.0f)}, {"free", at(3.0f)}, {"third person", at(4.0f)}};
    bool giving = true;
    std::vector<std::string> asked;
    std::vector<PoseMatrix> rigResets;
    std::vector<PoseMatrix> handed;
};

// The screen sprite's place: turned a quarter about the vertical axis.
const PoseMatrix SCREEN_POSE{
    Matrix3{{Vector3{0.0f, 0.0f, -1.0f}, Vector3{0.0f, 1.0f, 0.0f}, Vector3{1.0f, 0.0f, 0.0f}}},
    Vector3{7.0f, 1.0f, -3.0f}};

// The repository is given the addresses of the host and of the light resources. It is declared
// after them and so is destroyed before them.
class SceneCameraSourcesTest : public testing::Test {
protected:
    // Puts the host, the light sets and the scene data in place before the scene is created and
    // initialized, then moves the screen sprite to a pose no source answers.
    void SetUp() override
    {
        host.poseSources = &sources;
        objects.setHost(&host);
        objects.setLightSets(lights.get());
        objects.setSceneData(lights.scenes(), lights.skies(), nullptr);
        scene = objects.scene(objects.createScene("harbour"));
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(scene->initialize());
        Sprite* screen = scene->findSprite(scene->screenName());
        ASSERT_NE(screen, nullptr);
        screen->setPose(SCREEN_POSE);
    }
    // Runs before the members are destroyed, so the scene is released while its host, sources and
    // resources still exist.
    void TearDown() override { (void)scene->release(); }

    // Asks the scene anew at each call instead of keeping a pointer. It dereferences the result
    // unchecked, so the scene must have a current camera.
    CameraCore& camera() { return *scene->currentSceneCamera(); }

    ScopedLogger log;
    FakePoseSources sources;
    test::FakeSceneHost host;
    // "harbour" places the cube, the lamp and the sprite "screen".
    test::SceneResources lights{{"harbour"}, {}, {{"harbour", test::HARBOUR_SCENE_SOURCE}}};
    ObjectRepository objects;
    Scene* scene = nullptr;
    CurrentTime time;
};

// Each case sets the mode, puts the camera at a known start, runs one update and then compares
// both who was asked and where the camera ended up.
TEST_F(SceneCameraSourcesTest, TheKindOfTheModeChoosesTheSource)
{
    // The source asked and the source that places the camera are separate columns because they can
    // differ: mode 9 asks nothing of the host, yet the camera moves to the screen sprite.
    struct Case {
        int32_t cameraMode;
        const char* asked; // "" for no source of the host's
        const char* placedBy; // "screen", a source's name, or "" to stay
        const char* what;
    } cases[] = {
        {0, "pointer", "pointer", "Observer: the pointer control"},
        {1, "character", "character", "Game: the character rig"},
        {2, "character", "character", "Dialog: the character rig"},
        {4, "free", "free", "Fixed: the free rig"},
        {8, "pointer", "pointer", "EditorFly: the pointer control"},
        {10, "pointer", "pointer", "3d: the automatic camera falls back to the pointer control"},
        {11, "third person", "third person", "GTA: the third-person rig"},
        {9, "", "screen", "2d: the screen sprite's pose"},
        {5, "", "", "Movie: nobody moves it"},
        {7, "", "", "Editor: still"},
        {CAMERA_MODE_PLAYER, "", "", "Player: the blender's, which plays nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.cameraMode = c.cameraMode;
        // The list grows across updates, so it is emptied for each case; otherwise the exact
        // comparison below would also see the sources of earlier cases.
        sources.asked.clear();
        const PoseMatrix start = FakePoseSources::at(-5.0f);
        // Without this reset a camera that should stay would be compared with a start it had
        // already left in an earlier case.
        camera().setPose(start, time);
        ASSERT_TRUE(scene->update(time, 0));
        // Comparing the whole list also shows that no second source was tried and that the
        // expected one was asked just once.
        EXPECT_EQ(sources.asked, std::string(c.asked).empty() ? std::vector<std::string>{}
                                                              : std::vector<std::string>{c.asked});
        const std::string placedBy = c.placedBy;
        // Mode 4 names "free", giving at(3.0f); mode 9 names "screen", giving SCREEN_POSE; mode 5
        // names nothing, so the start at x = -5 is expected back.
        const PoseMatrix expected =
            placedBy.empty() ? start : placedBy == "screen" ? SCREEN_POSE : sources.poses.at(placedBy);
        EXPECT_EQ(camera().pose(), expected);
        EXPECT_EQ(camera().renderCamera().pose, expected) << "the renderer draws from there";
    }
}

TEST_F(SceneCameraSourcesTest, ASourceWithNothingToGiveLeavesTheCamera)
{
    // The first five cases depend on the sources answering false, the last one on the sprite being
    // gone. Both conditions are set once before the loop and hold for every case.
    struct Case {
        int32_t cameraMode;
        const char* what;
    } cases[] = {{0, "pointer"}, {1, "character"}, {4, "free"}, {11, "third person"}, {10, "automatic"},
        {9, "screen without its sprite"}};
    sources.giving = false;
    // With its only sprite deleted the scene still reports a screen name, so mode 9 has a name to
    // look up but no sprite behind it.
    ASSERT_TRUE(scene->deleteSprite(scene->findSprite(scene->screenName())));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.cameraMode = c.cameraMode;
        const PoseMatrix start = FakePoseSources::at(-5.0f);
        camera().setPose(start, time);
        ASSERT_TRUE(scene->update(time, 0));
        EXPECT_EQ(camera().pose(), start);
    }
}

TEST_F(SceneCameraSourcesTest, WithoutSourcesTheCameraStays)
{
    // SetUp has already connected the sources, so they are taken away here. Mode 0 is used because
    // it would otherwise ask the pointer control and move the camera to x = 1.
    host.poseSources = nullptr;
    host.cameraMode = 0;
    const PoseMatrix start = FakePoseSources::at(-5.0f);
    camera().setPose(start, time);
    ASSERT_TRUE(scene->update(time, 0));
    EXPECT_EQ(camera().pose(), start);
}

TEST_F(SceneCameraSourcesTest, TheScreenIsTheSpriteOfTheActionsNameElseTheFirstSprite)
{
    EXPECT_EQ(scene->screenName(), "screen");
    // The new sprite is named "chart", so two sprites exist and the choice between them is really
    // tested.
    Sprite* chart = scene->createSprite("screen", "chart", PoseMatrix::identity());
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(scene->screenName(), "screen") << "the sprite of the actions' name wins";
    // This leaves "chart" as the only sprite, and the name falls back to it although it is not the
    // actions' name.
    ASSERT_TRUE(scene->deleteSprite(scene->findSprite("screen")));
    EXPECT_EQ(scene->screenName(), "chart");
    ASSERT_TRUE(scene->deleteSprite(chart));
    EXPECT_EQ(scene->screenName(), "screen") << "no sprite: the actions' name still";
}

TEST_F(SceneCameraSourcesTest, ARestartWithTheRigResetTurnsTheCharacterRigTheMainCharactersWay)
{
    const PoseMatrix start = FakePoseSources::at(-5.0f);
    camera().setPose(start, time);
    // Restarting with false must not reach the rig at all. Checking this first means the list is
    // still empty when the next restart is compared.
    camera().restart(false, time);
    EXPECT_TRUE(sources.rigResets.empty());
    camera().restart(true, time);
    EXPECT_EQ(sources.rigResets, std::vector<PoseMatrix>{start}) << "no main character: the camera's way";
    Model* cube = scene->findModel("cube");
    ASSERT_NE(cube, nullptr);
    scene->setMainCharacter(cube);
    PoseMatrix facing;
    ASSERT_TRUE(cube->getWorldPose(facing));
    // If the cube happened to stand at the camera's pose, the last check could not tell which of
    // the two was handed over.
    ASSERT_NE(facing, start);
    camera().restart(true, time);
    // The list now holds two resets, the camera's and then the cube's, so only the latest is
    // compared.
    EXPECT_EQ(sources.rigResets.back(), facing);
}

TEST_F(SceneCameraSourcesTest, TheCurrentCamerasFocusFollowsTheLookTargetElseTheMainCharactersHead)
{
    // Observer: the pointer control places the camera at (1, 2, 0) looking
    // along -z; the depth-of-field pass is on.
    host.cameraMode = 0;
    host.video.pp_depth = 1;
    host.video.details = 2;
    // The head bone sits 1.5 above the model's origin: 0.5 + 1.5 = 2, so the head is at (1, 2,
    // -8), level with the camera and 8 straight ahead of it.
    Model* hero = scene->createModel("lamp", "hero", PoseMatrix::translation({1.0f, 0.5f, -8.0f}));
    ASSERT_NE(hero, nullptr);
    hero->addBone("bip01 head", PoseMatrix::translation({0.0f, 1.5f, 0.0f}));
    scene->setMainCharacter(hero);
    Model* keeper = scene->createModel("lamp", "keeper", PoseMatrix::translation({1.0f, 2.0f, -5.0f}));
    ASSERT_NE(keeper, nullptr);
    // The keeper is shown in every step and only its look target flag changes, so the second step
    // also proves that a nearer model without the flag is ignored.
    keeper->pushed = true;
    // The steps build on each other and must keep this order: the third expects 8 only because the
    // second brought the focus there, while the same flags in the first step give 20.
    struct Step {
        bool heroShown;
        bool keeperLookTarget;
        float focus;
        const char* what;
    } steps[] = {
        {false, false, 20.0f, "a hidden main character at first: the farthest focus"},
        {true, false, 8.0f, "the shown main character's head, 8 m ahead"},
        {false, false, 8.0f, "hidden again: the focus holds"},
        {true, true, 5.0f, "a look target 5 m ahead comes first"},
    };
    // The clock is carried on from step to step, so world time never runs backwards between them.
    CurrentTime now = time;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        hero->pushed = s.heroShown;
        keeper->setSceneFlag(Model::FLAG_LOOK_TARGET, s.keeperLookTarget);
        // Each step advances world time by 400 * 0.05 = 20 before the focus is read, which leaves
        // it time to settle within the tolerance.
        for (int32_t i = 0; i < 400; ++i) {
            now.world.time += 0.05;
            ASSERT_TRUE(scene->update(now, 0));
        }
        const float f = host.viewValues[DOF_FOCUS];
        EXPECT_NEAR(f, s.focus, 1e-2f);
        // The far value must follow base + coefficient * f * f. The tolerance grows with the
        // square as well: about 0.25 at a focus of 5 and 4 at a focus of 20.
        EXPECT_NEAR(host.viewValues[DOF_FAR], host.viewValues[DOF_FAR_BASE] + host.viewValues[DOF_FAR_COEFFICIENT] * f * f,
            1e-2f * f * f);
    }
}

} // namespace
} // namespace kv
