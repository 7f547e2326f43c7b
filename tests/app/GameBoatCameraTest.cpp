// A boat that is the main character carries the scene's camera: placed
// anywhere, turned or not, the camera keeps its pose about the boat. Other
// boats and other kinds of controller leave the camera where it is.
#include "app/GameCoreFixture.h"
#include "core/math/PoseMatrix.h"
#include "core/time/CurrentTime.h"
#include "model/Model.h"
#include "scene/CameraCore.h"
#include "scene/Scene.h"
#include "support/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kv {
namespace {

// A placement at (x, 0, z), its first axis turned by `degrees` from +x
// toward +z.
PoseMatrix turnedAt(float x, float z, float degrees)
{
    const float radians = degrees * 0.017453292f;
    PoseMatrix pose;
    pose.rotation.row[0] = {std::cos(radians), 0.0f, std::sin(radians)};
    pose.rotation.row[1] = {0.0f, 1.0f, 0.0f};
    pose.rotation.row[2] = cross(pose.rotation.row[0], pose.rotation.row[1]);
    pose.origin = {x, 0.0f, z};
    return pose;
}

// The camera's pose in the model's frame.
PoseMatrix about(const PoseMatrix& camera, const PoseMatrix& model)
{
    PoseMatrix relative = camera;
    relative.multiply(model.inverse());
    return relative;
}

struct BoatCameraTest : test::HarbourGameTest {
    Model* cube = nullptr;
    CameraCore* camera = nullptr;

    void SetUp() override
    {
        HarbourGameTest::SetUp();
        cube = scene->findModel("cube");
        camera = app->commands().scene_camera(nullptr);
        ASSERT_NE(cube, nullptr);
        ASSERT_NE(camera, nullptr);
    }
};

TEST_F(BoatCameraTest, TheMainCharactersBoatCarriesTheCameraWhereverItIsPlaced)
{
    // The selection's answer is the camera controls' alignment, which has
    // nothing to align over the debug scene; the cube is the main character.
    (void)app->commands().setMainCharacter("cube");
    ASSERT_EQ(scene->mainCharacter(), cube);
    ASSERT_TRUE(cube->add_control("boat"));
    const PoseMatrix kept = about(camera->pose(), cube->ownPose());
    for (const PoseMatrix& to : {turnedAt(2.0f, 0.0f, 0.0f), turnedAt(2.0f, 0.0f, 90.0f), turnedAt(-3.0f, 5.0f, -135.0f)}) {
        const Vector3 before = camera->pose().origin;
        ASSERT_TRUE(cube->teleport(to, CurrentTime {}));
        const PoseMatrix now = about(camera->pose(), cube->ownPose());
        EXPECT_TRUE(test::near(now.origin, kept.origin, 1e-4f));
        EXPECT_TRUE(test::near(now.rotation, kept.rotation, 1e-4f));
        EXPECT_FALSE(test::near(camera->pose().origin, before, 1e-3f)) << "the camera moved";
    }
}

TEST_F(BoatCameraTest, OnlyAMainCharactersBoatMovesTheCamera)
{
    struct Case {
        const char* what;
        bool main;
        const char* kind;
    } const cases[] = {
        {"a boat that is not the main character", false, "boat"},
        {"a main character walking", true, "character"},
        {"a main character on a position controller", true, "position"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.main) {
            (void)app->commands().setMainCharacter("cube");
            ASSERT_EQ(scene->mainCharacter(), cube);
        }
        ASSERT_TRUE(cube->add_control(c.kind));
        const PoseMatrix before = camera->pose();
        ASSERT_TRUE(cube->teleport(turnedAt(4.0f, -2.0f, 30.0f), CurrentTime {}));
        EXPECT_EQ(camera->pose(), before);
        ASSERT_TRUE(cube->add_control("none"));
    }
}

} // namespace
} // namespace kv
