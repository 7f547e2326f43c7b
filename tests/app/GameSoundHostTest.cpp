// The listener the sound core hears from: the current scene camera's pose
// (its origin, second and third axes), or none without a camera.
#include "app/GameSoundHost.h"

#include "core/math/PoseMatrix.h"
#include "core/session/SaveGame.h"
#include "core/variables/VariablesCore.h"
#include "render/pass/RenderScene.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// Checks the two questions the host answers for the sound core: where the listener is, and where a
// named waypoint lies. Each goes through a callback and answers false when that yields nothing.
TEST(GameSoundHost, TheListenerFollowsTheSceneCamera)
{
    SaveGame session;
    VariablesCore variables;
    const uint32_t flags = 0;
    RenderCamera camera;
    // The callback captures this pointer by reference, so setting it later gives the same host a
    // camera.
    const RenderCamera* current = nullptr;
    GameSoundHost host(session, variables, flags, [&current] { return current; });

    SoundListenerPose pose;
    EXPECT_FALSE(host.listenerPose(pose)) << "no camera, no listener";

    // The rows are a quarter turn and all differ, so an axis taken from the wrong row would show.
    camera.pose.rotation.row[0] = {0.0f, 0.0f, -1.0f};
    camera.pose.rotation.row[1] = {0.0f, 1.0f, 0.0f};
    camera.pose.rotation.row[2] = {1.0f, 0.0f, 0.0f};
    camera.pose.origin = {3.0f, 4.0f, 5.0f};
    current = &camera;
    ASSERT_TRUE(host.listenerPose(pose));
    EXPECT_EQ(pose.origin, (platform::AudioVector {3.0f, 4.0f, 5.0f}));
    EXPECT_EQ(pose.secondAxis, (platform::AudioVector {0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(pose.thirdAxis, (platform::AudioVector {1.0f, 0.0f, 0.0f}));
}

TEST(GameSoundHost, SoundsTeleportToTheScenesWaypoints)
{
    SaveGame session;
    VariablesCore variables;
    const uint32_t flags = 0;
    GameSoundHost host(session, variables, flags, [] { return static_cast<const RenderCamera*>(nullptr); });
    platform::AudioVector position;
    EXPECT_FALSE(host.findWaypoint("pier", position)) << "no scene, no waypoints";
    const PoseMatrix pier = PoseMatrix::translation({7.0f, 0.5f, -2.0f});
    // The lookup returns a pointer to the pose, or null for an unknown name. It refers to pier,
    // which must outlive its use.
    host.setWaypoints([&pier](const char* name) { return std::string(name) == "pier" ? &pier : nullptr; });
    ASSERT_TRUE(host.findWaypoint("pier", position));
    EXPECT_EQ(position, (platform::AudioVector {7.0f, 0.5f, -2.0f}));
    EXPECT_FALSE(host.findWaypoint("cliff", position));
}

} // namespace
} // namespace kv
