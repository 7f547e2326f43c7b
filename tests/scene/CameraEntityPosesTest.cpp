// The target and centre of a camera command, resolved against the game's
// poses: the offset raises the entity, a missing bone is dropped from the
// record so that the next attempt takes the object itself.
#include "core/log/Logger.h"
#include "scene/CameraCommands.h"
#include "scene/CameraEntityPoses.h"
#include "support/MathExpect.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

using test::near;

// Knows one object and one bone of it, so any other name or bone fails the lookup and leaves the
// caller's pose as it was.
struct CommandEntityPoseTable final : CameraEntityPoses {
    bool entityPose(const char* object, const char* bone, PoseMatrix& pose) override
    {
        const std::string name = object;
        const std::string part = bone;
        if (name != "keeper" || !(part.empty() || part == "bip01 head"))
            return false;
        // The height tells which pose was used: 1.7 for the head, 0 for the object itself.
        pose = PoseMatrix::translation({1.0f, part.empty() ? 0.0f : 1.7f, 2.0f});
        return true;
    }
};

// Copies the first record's target out before clearing, because a stack destroyed with records
// still in it logs a message. Without any record the result is a default entity.
CameraEntity parsedCommandTarget(const char* text)
{
    CameraStack stack;
    EXPECT_TRUE(parseCameraCommands(stack, text)) << text;
    const CameraEntity entity = stack.empty() ? CameraEntity{} : stack[0].target;
    stack.clear();
    return entity;
}

TEST(CameraEntityPoses, TargetsAndTheirBones)
{
    struct Case {
        const char* text;
        bool found;
        Vector3 point;
        const char* boneAfter;
        float offsetAfter;
        const char* error;
    };
    // The number after the colon is divided by 100: ":50" gives an offset of 0.5, which lifts the
    // keeper's height from 0 to 0.5. EXPECT_FLOAT_EQ allows only a few units in the last place, so
    // the 1e-10 left after a dropped bone is told apart from zero.
    const Case cases[] = {
        {"[cam *keeper]", true, {1.0f, 1.7f, 2.0f}, "bip01 head", 0.0f, ""},
        {"[cam *keeper:50]", true, {1.0f, 0.5f, 2.0f}, "", 0.5f, ""},
        {"[cam *keeper:tail]", false, {9.0f, 9.0f, 9.0f}, "", 1e-10f, "Remove bone link from this camera target"},
        {"[cam *nobody:40]", false, {9.0f, 9.0f, 9.0f}, "", 0.4f, "Expected object name for camera target"},
    };
    CommandEntityPoseTable poses;
    for (const Case& c : cases) {
        ScopedLogger log;
        CameraEntity target = parsedCommandTarget(c.text);
        // No pose in the table lies at 9, 9, 9, so a failed call that still wrote the point would
        // show.
        Vector3 point{9.0f, 9.0f, 9.0f};
        EXPECT_EQ(resolveCentrePoint(poses, target, point, PoseMatrix::identity()), c.found) << c.text;
        EXPECT_TRUE(near(point, c.point));
        EXPECT_STREQ(target.bone, c.boneAfter) << c.text;
        EXPECT_FLOAT_EQ(target.offset, c.offsetAfter) << c.text;
        EXPECT_EQ(log->lastText(), c.error) << c.text;
    }
}

TEST(CameraEntityPoses, ACentreWithoutObjectLiesAlongTheView)
{
    CommandEntityPoseTable poses;
    CameraStack stack;
    ASSERT_TRUE(parseCameraCommands(stack, "[cam @150] [cam @keeper:spine]"));
    CameraEntity ahead = stack[0].centre;
    CameraEntity spine = stack[1].centre;
    stack.clear();
    // The camera is unturned and looks along negative z, so "@150" puts the centre 1.5 ahead: 0,
    // 1, 0 becomes 0, 1, -1.5.
    PoseMatrix camera = PoseMatrix::translation({0.0f, 1.0f, 0.0f});
    Vector3 point = camera.origin;
    ASSERT_TRUE(resolveCentrePoint(poses, ahead, point, camera));
    EXPECT_TRUE(near(point, (Vector3{0.0f, 1.0f, -1.5f})));

    ScopedLogger log;
    PoseMatrix centre;
    // The unknown bone fails this call and is cleared in the record itself, so the same call below
    // asks for the bare object and gets 1, 0, 2.
    EXPECT_FALSE(resolveTargetPose(poses, spine, centre));
    EXPECT_STREQ(spine.bone, "");
    EXPECT_EQ(spine.offset, 0.0f) << "the centre forgets its offset with the bone";
    ASSERT_TRUE(resolveTargetPose(poses, spine, centre)) << "the next attempt takes the object";
    EXPECT_TRUE(near(centre.origin, (Vector3{1.0f, 0.0f, 2.0f})));
}

} // namespace
} // namespace kv
