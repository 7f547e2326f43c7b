// The character and free rigs: the eye height's blend, the first- and
// third-person poses, and the third-person settings.
#include "core/log/Logger.h"
#include "core/settings/IniConfig.h"
#include "core/stream/MemoryStream.h"
#include "input/CameraRigs.h"
#include "RecordingInputHost.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace kv
