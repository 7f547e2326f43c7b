// The character and free rigs: the eye height's blend, the first- and
// third-person poses, and the third-person settings.
#include "core/log/Logger.h"
#include "core/settings/IniConfig.h"
#include "core/stream/MemoryStream.h"
#include "input/CameraRigs.h"
#include "RecordingInputHost.h"

#include <gtest/gtest.h>

#include <numbers>

namespace kv {
namespace {

IniConfig rigIni(const std::string& text)
{
    IniConfig config;
    MemoryStream stream;
    EXPECT_EQ(stream.write(text.data(), static_cast<int32_t>(text.size())), static_cast<int32_t>(text.size()));
    stream.setPosition(0);
    EXPECT_GE(config.parse(stream, true), 0);
    return config;
}

struct Rigs : ::testing::Test {
    ScopedLogger log;
    test::RecordingInputHost host;
    CharacterCameraRig rig;

    Rigs()
    {
        rig.setHost(&host);
        host.scene = true;
        host.hasController = true;
        host.character = MainCharacterLink::RESOLVED;
        IniConfig defaults;
        readThirdPersonCameraSettings(defaults);
    }
};

TEST_F(Rigs, TheThirdPersonSettingsComeFromTheCameraSectionWithTheirDefaults)
{
    EXPECT_NEAR(thirdPersonCameraSettings().weight(), 0.0380602f, 1e-6f);
    IniConfig config = rigIni("[camera]\nGTA_max_distance = 5\nGTA_colision_period = 0.5\n");
    readThirdPersonCameraSettings(config);
    EXPECT_EQ(thirdPersonCameraSettings().maxDistance, 5.0f);
    EXPECT_EQ(thirdPersonCameraSettings().minDistance, 0.425f);
    EXPECT_NEAR(thirdPersonCameraSettings().weight(), 0.5f, 1e-6f);
    IniConfig defaults;
    readThirdPersonCameraSettings(defaults);
}

// A new eye height blends in over 0.2 s from where the blend stood.
TEST_F(Rigs, TheEyeHeightBlendsToTheControllersInAFifthOfASecond)
{
    host.controller.eye = 1.0f;
    rig.reset(test::timeAt(1.0));
    EXPECT_EQ(rig.eyeHeight, 1.0f);
    PoseMatrix pose;
    host.controller.eye = 2.0f;
    rig.computePose(pose, test::timeAt(1.0));
    rig.computePose(pose, test::timeAt(1.1));
    EXPECT_NEAR(pose.origin.y, 1.5f, 1e-5f);
    rig.computePose(pose, test::timeAt(1.25));
    EXPECT_NEAR(pose.origin.y, 2.0f, 1e-5f);
    EXPECT_EQ(rig.eyeStart, 0.0f) << "the blend is over";
}

TEST_F(Rigs, TheThirdPersonCameraStaysBehindTheCharacterNeverCloserThanTheMinimum)
{
    host.controller.eye = 0.0f;
    rig.reset(test::timeAt(1.0));
    PoseMatrix pose;
    // The eyes at the origin looking along +z: P lies 3 units ahead; the
    // character 2.9 units ahead is 0.1 away, below the minimum.
    host.facing = {0.0f, 0.0f, 2.9f};
    for (int i = 0; i < 400; ++i)
        rig.computeThirdPersonPose(pose, test::timeAt(1.0 + i * 0.02));
    EXPECT_NEAR(rig.distance, 0.425f, 1e-3f);
    EXPECT_NEAR(pose.origin.z, 2.9f + 0.425f, 1e-3f);
    const float before = rig.distance;
    rig.computeThirdPersonPose(pose, test::timeAt(10.0));
    EXPECT_GE(rig.distance, before - 1e-6f);
}

// The camera on the character gives no direction: the eye pose stays rather
// than a division by zero; an unresolvable character is logged and kept too.
TEST_F(Rigs, WithoutADirectionOrACharacterTheEyePoseStays)
{
    host.controller.eye = 0.0f;
    rig.reset(test::timeAt(1.0));
    host.facing = {0.0f, 0.0f, 3.0f};
    PoseMatrix pose;
    rig.computeThirdPersonPose(pose, test::timeAt(1.0));
    EXPECT_EQ(pose.origin, (Vector3{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(rig.distance, 0.0f);

    host.character = MainCharacterLink::DEAD;
    rig.computeThirdPersonPose(pose, test::timeAt(1.1));
    EXPECT_EQ(log->lastText(), "Can't get main controller: Set main character first");
    EXPECT_EQ(pose.origin, (Vector3{0.0f, 0.0f, 0.0f}));
}

TEST_F(Rigs, TheFirstPersonPoseIsPulledBackByTheDistance)
{
    host.controller.eye = 1.0f;
    rig.reset(test::timeAt(1.0));
    rig.offset = {0.5f, 0.0f, 0.0f};
    rig.distance = -2.0f;
    PoseMatrix pose;
    rig.computePose(pose, test::timeAt(1.0));
    EXPECT_EQ(pose.origin, (Vector3{0.5f, 1.0f, -2.0f}));
}

TEST(FreeRig, ItLooksTheWayThePosesZAxisPointsBackFromItsScaledPosition)
{
    FreeCameraRig rig;
    PoseMatrix place = PoseMatrix::translation({1.0f, 2.0f, 3.0f});
    place.rotation.row[0] = {-1.0f, 0.0f, 0.0f};
    place.rotation.row[2] = {0.0f, 0.0f, -1.0f};
    rig.setFromPose(place, test::timeAt(1.0));
    rig.scale = 2.0f;
    PoseMatrix pose;
    rig.computePose(pose, test::timeAt(1.0));
    EXPECT_NEAR(pose.rotation.row[2].z, 1.0f, 1e-5f);
    EXPECT_NEAR(pose.origin.z, 5.0f, 1e-5f);
}

// A camera waypoint turned about the vertical axis: its third axis, (sin t,
// 0, cos t), is the way the fixed camera looks.
TEST(FreeRig, ItLooksTheWayItsWaypointIsTurned)
{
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
        const float radians = c.degrees * std::numbers::pi_v<float> / 180.0f;
        const PoseMatrix waypoint{PoseMatrix::fromAxisAngle(radians, {0.0f, 1.0f, 0.0f}), {1.0f, 1.5f, -3.0f}};
        FreeCameraRig rig;
        rig.setFromPose(waypoint, test::timeAt(1.0));
        rig.scale = 2.0f;
        PoseMatrix pose;
        rig.computePose(pose, test::timeAt(1.0));
        const Vector3 look = pose.rotation.row[2] * -1.0f;
        EXPECT_NEAR(look.x, c.look.x, 1e-5f);
        EXPECT_NEAR(look.y, c.look.y, 1e-5f);
        EXPECT_NEAR(look.z, c.look.z, 1e-5f);
        EXPECT_NEAR(pose.rotation.row[1].y, 1.0f, 1e-5f) << "its up stays up";
        EXPECT_NEAR(dot(cross(pose.rotation.row[0], pose.rotation.row[1]), pose.rotation.row[2]), 1.0f, 1e-5f)
            << "a rotation, not a mirror";
        const Vector3 back = waypoint.origin - c.look * 2.0f;
        EXPECT_NEAR(pose.origin.x, back.x, 1e-5f) << "pulled back from the way it looks";
        EXPECT_NEAR(pose.origin.z, back.z, 1e-5f);
    }
}

TEST(FreeRig, AMirroredWaypointLooksTheSameWay)
{
    // A waypoint written with its first axis the other way round (a mirrored
    // frame) still looks along its third axis.
    PoseMatrix waypoint{PoseMatrix::fromAxisAngle(std::numbers::pi_v<float> / 2.0f, {0.0f, 1.0f, 0.0f}), {}};
    waypoint.rotation.row[0] = -waypoint.rotation.row[0];
    FreeCameraRig rig;
    rig.setFromPose(waypoint, test::timeAt(1.0));
    PoseMatrix pose;
    rig.computePose(pose, test::timeAt(1.0));
    EXPECT_NEAR(pose.rotation.row[2].x, -1.0f, 1e-5f);
    EXPECT_NEAR(pose.rotation.row[1].y, 1.0f, 1e-5f);
}

TEST(FreeRig, FromACameraItGoesOnLookingTheWayTheCameraLooked)
{
    // A camera turned a quarter and tilted down a little.
    const Matrix3 turn = PoseMatrix::fromAxisAngle(std::numbers::pi_v<float> / 2.0f, {0.0f, 1.0f, 0.0f});
    const Matrix3 tilt = PoseMatrix::fromAxisAngle(-0.3f, {1.0f, 0.0f, 0.0f});
    const PoseMatrix camera{tilt * turn, {4.0f, 1.0f, 2.0f}};
    FreeCameraRig rig;
    rig.setFromCameraPose(camera, test::timeAt(1.0));
    PoseMatrix pose;
    rig.computePose(pose, test::timeAt(1.0));
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(pose.rotation.row[axis].x, camera.rotation.row[axis].x, 1e-5f) << axis;
        EXPECT_NEAR(pose.rotation.row[axis].y, camera.rotation.row[axis].y, 1e-5f) << axis;
        EXPECT_NEAR(pose.rotation.row[axis].z, camera.rotation.row[axis].z, 1e-5f) << axis;
    }
    EXPECT_EQ(pose.origin, camera.origin);
}

} // namespace
} // namespace kv
