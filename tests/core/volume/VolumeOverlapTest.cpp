/*
 * Checks the overlap tests between spheres, oriented boxes and a view frustum, together with the
 * functions that build those volumes. The overlap tests mostly walk tables of hand-placed cases on
 * either side of a boundary, so a changed comparison shows up as one failing row. Boxes come from
 * a helper that turns half extents, an origin and an optional rotation into box data. The frustum
 * tests share a fixture that sets the angles first and the poses second. Touching counts as
 * overlapping for spheres and boxes.
 */
#include "core/math/Rotation.h"
#include "core/volume/VolumeOverlap.h"
#include "support/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace kv {
namespace {

using test::PI;
// A sphere and whether it overlaps the volume under test.
struct SphereCase {
    Vector3 centre;
    float radius;
    bool expected;
    const char* what;
};

BoxData box(const Vector3& halfExtents, const Vector3& origin, const Matrix3& rotation = Matrix3::identity())
{
    // The pose takes its rotation before its origin, the reverse of this helper's parameters.
    return computeOBBox(halfExtents, {rotation, origin});
}

TEST(VolumeOverlap, SphereSphereCountsTouching)
{
    // The length of the offset is held against r1 + r2. For radii 0.5 and 2 the sum is 2.5: (1.5,
    // 2, 0) is exactly 2.5 long and touches, while (2, 2, 0) is about 2.83 long and misses. Two
    // zero radii at one point still overlap.
    const struct {
        float r1, r2;
        Vector3 offset;
        bool expected;
    } cases[] = {
        {1, 1, {2, 0, 0}, true},      {1, 1, {2.001f, 0, 0}, false}, {0.5f, 2, {0, -2.5f, 0}, true},
        {0.5f, 2, {1.5f, 2, 0}, true}, {0.5f, 2, {2, 2, 0}, false},  {0, 0, {0, 0, 0}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(overlapSphereSphere(setSphereVolume({}, c.r1), setSphereVolume(c.offset, c.r2)), c.expected)
            << c.r1 << " " << c.r2 << " at " << c.offset.x << "," << c.offset.y;
}

TEST(VolumeOverlap, BoxSphereByExcessPerAxis)
{
    // Spans x 9 to 11, y -2 to 2 and z -3 to 3, with a different half extent per axis so that
    // mixed-up axes show.
    const BoxData unit = box({1, 2, 3}, {10, 0, 0});
    // What counts is how far the centre lies outside the box on each axis. (12, 3, 0) is 1 past x
    // and 1 past y, so the distance is sqrt(2), about 1.4142, between the radii 1.415 and 1.41.
    // (12, 3, 4) adds 1 on z, giving sqrt(3), about 1.732.
    const SphereCase cases[] = {
        {{10.5f, 1, -2}, 0.0f, true, "centre inside"},
        {{11.5f, 0, 0}, 0.5f, true, "one axis, touching"},
        {{11.5f, 0, 0}, 0.49f, false, "one axis, short"},
        {{8.5f, 0, 0}, 0.5f, true, "one axis, negative side"},
        {{12, 3, 0}, 1.415f, true, "two axes: sqrt(2) reaches the edge"},
        {{12, 3, 0}, 1.41f, false, "two axes: just short of the edge"},
        {{12, 3, 4}, 1.74f, true, "three axes: the corner"},
        {{12, 3, 4}, 1.72f, false, "three axes: short of the corner"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(overlapBoxSphere(unit, setSphereVolume(c.centre, c.radius)), c.expected) << c.what;
}

TEST(VolumeOverlap, BoxBoxSeparatingAxes)
{
    // Turned this way a unit box reaches 1.414 along x, so against the cube the limit is 2.414,
    // between the offsets 2.3 and 2.5 below.
    const Matrix3 turnZ = PoseMatrix::fromAxisAngle(PI / 4, {0, 0, 1});
    // Turned 45 degrees about x, then 45 about y: an edge faces the cube's edge.
    const Matrix3 edgeOn = PoseMatrix::fromAxisAngle(PI / 4, {1, 0, 0}) * PoseMatrix::fromAxisAngle(PI / 4, {0, 1, 0});
    const BoxData cube = box({1, 1, 1}, {0, 0, 0});
    // For the edgeOn rows the deciding axis is (0.707, 0.5, 0), the cross product of the cube's z
    // edge and an edge of the other box. Both boxes reach 1.207 along it, 2.414 together. The
    // offset (-2.4, -1.5, 0) projects to 2.447 and separates them; (-2.2, -1.5, 0) projects to
    // 2.306 and does not.
    const struct {
        BoxData other;
        bool expected;
        const char* what;
    } cases[] = {
        {box({1, 1, 1}, {1.5f, 0.5f, 0}), true, "overlapping, aligned"},
        {box({1, 1, 1}, {2, 0, 0}), true, "faces touching"},
        {box({1, 1, 1}, {2.01f, 0, 0}), false, "a face axis of the cube separates"},
        {box({1, 1, 1}, {2.3f, 0, 0}, turnZ), true, "turned box's edge reaches in"},
        {box({1, 1, 1}, {2.5f, 0, 0}, turnZ), false, "turned box's edge stays out"},
        {box({1, 1, 1}, {-2.4f, -1.5f, 0}, edgeOn), false, "only an edge-edge axis separates"},
        {box({1, 1, 1}, {-2.2f, -1.5f, 0}, edgeOn), true, "edge against edge overlapping"},
        {box({0.1f, 0.1f, 0.1f}, {0.5f, 0.5f, 0.5f}, edgeOn), true, "small box inside"},
        {box({5, 0.2f, 0.2f}, {0, 1.5f, 0}, turnZ), true, "long thin box crossing a corner"},
        {box({5, 0.2f, 0.2f}, {0, 3, 0}, turnZ), false, "long thin box passing a corner"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(overlapBoxBox(cube, c.other), c.expected) << c.what;
        // The answer must not depend on which box comes first.
        EXPECT_EQ(overlapBoxBox(c.other, cube), c.expected) << c.what << " (swapped)";
    }
}

TEST(VolumeOverlap, BoxBoxNearParallelOverlapIsNotLostToRounding)
{
    // Two unit boxes overlapping by 0.1 along one axis, turned the same way
    // but through different arithmetic (a matrix, and the same rotation back
    // from its quaternion): their cross-product axes are nearly degenerate, and
    // rounding alone must not make one of them separate the boxes.
    int tested = 0;
    for (int i = 0; i < 400; ++i) {
        // Runs from 0.05 to about 0.175; the turn below uses ten times that, about 0.5 to 1.75
        // radians.
        const float angle = 0.05f + 0.000313f * static_cast<float>(i);
        // The constant 0.5 keeps the vector away from zero length, whatever the sine and cosine
        // give.
        const Vector3 axis = normalized({std::sin(angle * 37.0f), std::cos(angle * 53.0f), 0.5f});
        const Matrix3 turn = PoseMatrix::fromAxisAngle(angle * 10.0f, axis);
        const Matrix3 sameTurn = quaternionToMatrix3(quaternionFromMatrix(turn));
        // The offset follows the box's own axis k. Half extents of 1 and 1 reach 2 along it, so
        // 1.9 leaves the overlap of 0.1.
        for (int k = 0; k < 3; ++k, ++tested)
            ASSERT_TRUE(overlapBoxBox(box({1, 1, 1}, {}, turn), box({1, 1, 1}, turn.row[k] * 1.9f, sameTurn)))
                << "angle " << angle << " along axis " << k;
    }
    EXPECT_EQ(tested, 1200);
}

// A fresh fixture is built for each test, so posing the frustum anew in one test does not reach
// the others.
struct FrustumFixture : ::testing::Test {
    FrustumData frustum;
    void SetUp() override
    {
        // 90 degrees each way, near 1, far 100, at the origin looking down -z.
        setFrustumAngles(frustum, 90.0f, 90.0f, 1.0f, 100.0f);
        setFrustumPoses(frustum, PoseMatrix::translation({0, 0, 0}), PoseMatrix::identity());
    }
};

TEST_F(FrustumFixture, AnglesAndPoses)
{
    const float h = std::cos(PI / 4);
    // Side normals point out of the frustum: this one belongs to the right plane, x = -z at 90
    // degrees.
    EXPECT_TRUE(test::near(frustum.localNormals[1], {h, 0, h}));
    EXPECT_TRUE(test::near(frustum.localNormals[4], {0, -h, h}));
    EXPECT_NEAR(frustum.projection.m[0][0], 1.0f, 1e-6f) << "cot of the half angle";
    // With near 1 and far 100 both depth terms are -100/99. Together with the -1 that makes w
    // equal to -z, they map z = -1 to depth 0 and z = -100 to depth 1.
    EXPECT_FLOAT_EQ(frustum.projection.m[2][2], 100.0f / (1.0f - 100.0f));
    EXPECT_EQ(frustum.projection.m[2][3], -1.0f);
    EXPECT_FLOAT_EQ(frustum.projection.m[3][2], 100.0f / (1.0f - 100.0f));
    EXPECT_EQ(frustum.far, 100.0f);

    // Turned to look down -x: the right plane's normal turns with it.
    PoseMatrix lookLeft;
    lookLeft.rotation = PoseMatrix::fromAxisAngle(PI / 2, {0, 1, 0});
    setFrustumPoses(frustum, PoseMatrix::identity(), lookLeft);
    EXPECT_TRUE(test::near(frustum.worldNormals[0], {1, 0, 0}));
    EXPECT_TRUE(test::near(frustum.worldNormals[1], {h, 0, -h}));
}

TEST_F(FrustumFixture, SphereAgainstFrustum)
{
    // A sphere is outside once its centre lies more than its radius beyond a side plane. At z =
    // -10 the right plane is at x = 10: x = 10.5 is 0.35 outside and still reaches in, x = 20 is
    // 7.07 outside.
    const SphereCase cases[] = {
        {{0, 0, -10}, 1, true, "straight ahead"},
        {{0, 0, 10}, 1, false, "behind"},
        {{0, 0, 0.5f}, 1, true, "around the apex"},
        {{0, 0, -100.1f}, 1, false, "beyond far: the radius does not count there"},
        {{0, 0, -99.5f}, 1, true, "just inside far"},
        {{20, 0, -10}, 1, false, "right of the right plane"},
        {{10.5f, 0, -10}, 1, true, "reaching over the right plane"},
        {{0, -12, -10}, 1, false, "below the bottom plane"},
        {{-10.5f, 10.5f, -10}, 1, true, "reaching over a corner"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(overlapSphereFrustum(setSphereVolume(c.centre, c.radius), frustum), c.expected) << c.what;
}

TEST_F(FrustumFixture, BoxAgainstFrustum)
{
    // A box is refused when its eight corners lie outside one and the same side plane. The box 50
    // wide has no corner inside the frustum, yet no single plane has them all outside, so it
    // counts as overlapping.
    const struct {
        BoxData other;
        bool expected;
        const char* what;
    } cases[] = {
        {box({1, 1, 1}, {0, 0, -10}), true, "a corner inside"},
        {box({1, 1, 1}, {30, 0, -10}), false, "all right of the right plane"},
        {box({1, 1, 1}, {0, 0, 10}), false, "behind: all above the top plane"},
        {box({50, 1, 1}, {0, 0, -10}), true, "spanning: corners on both sides"},
        {box({1, 1, 1}, {0, 0, -500}), true, "beyond far: far plays no part"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(overlapBoxFrustum(c.other, frustum), c.expected) << c.what;
}

TEST(BoxData, CornersAndScaledAxes)
{
    const BoxData b = box({1, 2, 3}, {10, 0, 0});
    // The order is part of the contract: around the low z face first, then the same round at high
    // z, which makes corner 6 the one with three positive extents.
    const Vector3 expected[8] = {{9, -2, -3}, {9, 2, -3}, {11, 2, -3}, {11, -2, -3},
                                 {9, -2, 3},  {9, 2, 3},  {11, 2, 3},  {11, -2, 3}};
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(test::near(b.corners[i], expected[i])) << "corner " << i;

    // Axis lengths scale the half extents; the stored axes are unit.
    PoseMatrix scaled;
    scaled.rotation.row[0] = {2, 0, 0};
    scaled.rotation.row[2] = {0, 0, 0.5f};
    const BoxData s = computeOBBox({1, 1, 4}, scaled);
    // Row lengths 2, 1 and 0.5 turn the extents (1, 1, 4) into (2, 1, 2).
    EXPECT_EQ(s.halfExtents, (Vector3{2, 1, 2}));
    EXPECT_EQ(s.pose.rotation, Matrix3::identity());
    EXPECT_TRUE(test::near(s.corners[6], {2, 1, 2}));
}

TEST(BoundingSphere, PoseScalesTheRadiusByTheLongestAxis)
{
    PoseMatrix pose = PoseMatrix::translation({1, 2, 3});
    pose.rotation.row[1] = {0, 3, 0};
    // The rows have lengths 1, 3 and 1, so radius 2 becomes 2 * 3 = 6. The scale then lives in the
    // radius alone, and the stored rotation is identity.
    const BoundingSphere sphere = setSphereVolumePose(pose, 2.0f);
    EXPECT_EQ(sphere.radius, 6.0f);
    EXPECT_EQ(sphere.radiusSquared, 36.0f);
    EXPECT_EQ(sphere.pose.rotation, Matrix3::identity());
    EXPECT_TRUE(test::near(sphere.inversePose.origin, {-1, -2, -3}));
}

} // namespace
} // namespace kv
