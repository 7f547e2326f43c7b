// The pose helpers: a point against a Volume (strictly inside a triangle in
// plan view, heights strictly between low and high), the distance of a point
// from a walking segment, and the parent named in a particle pose's name.
#include "scene/pose/KvPosePoint.h"
#include "scene/pose/KvPoseVolume.h"
#include "scene/pose/PoseHelpers.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace kv {
namespace {

TEST(PoseHelpers, VolumeHoldsPointsStrictlyInsideAndBetweenTheHeights)
{
    // A fan around the origin: (2,0,0)-(0,0,2)-O and (0,0,2)-(-2,0.5,0)-O, and
    // the closing (-2,0.5,0)-(2,0,0)-O, which is flat in plan view.
    KvPose_Volume volume;
    // With the identity placement the listed corners can be read directly as world positions.
    volume.pose = PoseMatrix::identity();
    volume.points.points = {{2.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 2.0f}, {-2.0f, 0.5f, 0.0f}};
    const float low = -1.0f;
    const float high = 2.0f;
    // The result for a point that is not held: 2 * -1 = -2. A held point gives a height above low,
    // here above -1, so the two cannot be confused. That relies on low being negative.
    const float outside = 2.0f * low;
    const struct {
        Vector3 point;
        // For a held point this is its smallest height over the three corners of its triangle. At
        // y = 1 the second triangle, with corner heights 0, 0.5 and 0, gives 1, 0.5 and 1, hence
        // 0.5. In plan view the first triangle is x + z < 2 with x and z positive, so (0.5, 0.5)
        // is inside and (1, 1) lies on the edge.
        float expected;
        const char* what;
    } cases[] = {
        {{0.5f, 1.0f, 0.5f}, 1.0f, "inside the first triangle, 1 above its corners"},
        {{-0.5f, 1.0f, 0.5f}, 0.5f, "inside the second: the smallest height over its corners"},
        {{0.5f, 2.0f, 0.5f}, outside, "a height equal to high"},
        {{0.5f, -1.0f, 0.5f}, outside, "a height equal to low"},
        {{0.0f, 1.0f, 0.5f}, outside, "on the edge shared by two triangles"},
        {{1.0f, 1.0f, 1.0f}, outside, "on the polygon's outer edge"},
        {{0.5f, 1.0f, -0.5f}, outside, "beside the polygon"},
        {{0.0f, 1.0f, 0.0f}, outside, "at the origin, a corner of every triangle"},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(KvPose_Volume::test(volume, c.point, low, high), c.expected) << c.what;
    KvPose_Volume empty;
    EXPECT_FLOAT_EQ(KvPose_Volume::test(empty, {}, low, high), outside) << "a volume without points";
    // The closing step pairs the last point with the first, so two points give p0-p1-O and then
    // p1-p0-O, the same triangle in reverse order. All its corners are at height 0, so a point at
    // height 1 gives 1.
    KvPose_Volume twoPoints;
    twoPoints.points.points = {{2.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 2.0f}};
    EXPECT_FLOAT_EQ(KvPose_Volume::test(twoPoints, {0.5f, 1.0f, 0.5f}, low, high), 1.0f)
        << "two points make one triangle twice";
}

TEST(PoseHelpers, PointSegmentDistance)
{
    // The segment runs along x from 0 to 10, so the x of a case decides whether the point is
    // beside the segment, and its y and z alone give the distance.
    const Vector3 a{0.0f, 0.0f, 0.0f};
    const Vector3 b{10.0f, 0.0f, 0.0f};
    const struct {
        Vector3 p;
        float expected;
        const char* what;
    } cases[] = {
        {{5.0f, 3.0f, 0.0f}, 3.0f, "beside the middle"},
        {{10.0f, 0.0f, 4.0f}, 4.0f, "beside b"},
        {{-0.005f, 2.0f, 0.0f}, 2.0f, "0.005 before a is still on the segment"},
        {{-0.02f, 2.0f, 0.0f}, POSE_SEGMENT_FAR, "0.02 before a is not"},
        {{11.0f, 1.0f, 0.0f}, POSE_SEGMENT_FAR, "beyond b"},
    };
    // The slack of 1e-4 covers rounding only; it is far smaller than the step between the accepted
    // 0.005 and the refused 0.02 before a.
    for (const auto& c : cases)
        EXPECT_NEAR(pointSegmentDistance(a, b, c.p), c.expected, 1e-4f) << c.what;
    // With both ends equal there is no direction to project on. The far value must come back as it
    // is, so it is compared exactly.
    EXPECT_EQ(pointSegmentDistance(a, a, {1.0f, 0.0f, 0.0f}), POSE_SEGMENT_FAR) << "a segment of no length";
}

// Stands in for the scene's lookup: it answers from a fixed map and keeps each name asked for, so
// a test can check the lookups as well as their result.
class NamedObjects final : public PoseObjectFinder {
public:
    std::map<std::string, uint32_t> objects;
    std::vector<std::string> asked;

    GameObjectLink findObject(const std::string& name) override
    {
        asked.push_back(name);
        const auto found = objects.find(name);
        // An unknown name gives a default link, whose word is 0 in the cases below.
        return found == objects.end() ? GameObjectLink() : GameObjectLink(found->second);
    }
};

TEST(PoseHelpers, ParentNamedInThePoseName)
{
    const struct {
        const char* name;
        const char* instance;
        // The name expected in the lookup is the part after "--" and before the dot, so
        // "fire--lamp.wick" asks for "lamp" and keeps "wick" as the bone. A single "-" does not
        // split the name.
        const char* object; // null: no object is looked for
        const char* bone;
        uint32_t parent;
    } cases[] = {
        {"a--b", "a", "b", "", 7},
        {"fire--lamp.wick", "fire", "lamp", "wick", 9},
        {"smoke--chimney", "smoke", "chimney", "", 0},
        {"plain-name", "plain-name", nullptr, "", 0},
        {"--lamp", "", "lamp", "", 9},
    };
    for (const auto& c : cases) {
        NamedObjects finder;
        finder.objects = {{"b", 7}, {"lamp", 9}};
        const KvPose_Point pose(c.name, PoseMatrix::identity());
        // The link and the bone name start with leftover values, so the expected 0 and empty
        // string show that parsing resets them when there is no parent or bone.
        GameObjectLink parent(99u);
        std::string instanceName;
        std::string boneName = "old";
        parseParentName(pose, finder, parent, instanceName, boneName);
        EXPECT_EQ(instanceName, c.instance) << c.name;
        EXPECT_EQ(boneName, c.bone) << c.name;
        EXPECT_EQ(parent.word(), c.parent) << c.name;
        // Compares the whole list, so a second lookup fails the case, as does any lookup for a
        // name without a parent.
        EXPECT_EQ(finder.asked, c.object ? std::vector<std::string>{c.object} : std::vector<std::string>{}) << c.name;
    }
}

} // namespace
} // namespace kv
