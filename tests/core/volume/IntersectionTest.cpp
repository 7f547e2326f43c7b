/*
 * Tests the geometry of the box, sphere and frustum volumes: creation by type, pairwise
 * intersection, placement, and point containment, plus a separate two-dimensional rectangle
 * helper. Small builders place volumes at positions where the answer can be worked out by hand,
 * often just either side of touching. Pair tests are run from both sides where it matters, because
 * the volume on which intersects is called decides which test is applied.
 */
#include "core/log/Logger.h"
#include "core/volume/Intersection.h"
#include "core/volume/IntersectionFrustum.h"
#include "core/volume/IntersectionHelper.h"
#include "core/volume/IntersectionOBBox.h"
#include "core/volume/IntersectionSphere.h"
#include "support/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kv {
namespace {

TEST(Intersection, CreateByType)
{
    const struct {
        int32_t type;
        bool created;
        const char* message;
    } cases[] = {
        {0, true, ""}, {1, true, ""}, {2, true, ""}, {4, false, ""},
        {3, false, "Unsupported intersection type"}, {5, false, "Unsupported intersection type"},
        {-1, false, "Unsupported intersection type"},
    };
    for (const auto& c : cases) {
        ScopedLogger log;
        const auto volume = createIntersection(c.type);
        ASSERT_EQ(volume != nullptr, c.created) << c.type;
        if (volume) {
            EXPECT_EQ(volume->type(), c.type);
        }
        EXPECT_EQ(log->lastText(), c.message) << c.type;
        EXPECT_EQ(log->recordCount(), *c.message ? 1 : 0) << c.type;
    }
}

IntersectionSphere sphereAt(const Vector3& centre, float radius)
{
    IntersectionSphere sphere;
    sphere.setPoseUniform(PoseMatrix::translation(centre), radius);
    return sphere;
}

// The size is the half extent, not the edge length: a size of 1 spans -1 to 1 around the centre.
IntersectionOBBox cubeAt(const Vector3& centre, float size)
{
    IntersectionOBBox box;
    box.setPoseUniform(PoseMatrix::translation(centre), size);
    return box;
}

// Both angles are 90 degrees, so the view widens by one unit per unit of depth. With an identity
// camera it looks along -z and, at z = -10, spans -10 to 10 in x and y. The far plane lies at 100.
IntersectionFrustum frustumAt(const PoseMatrix& camera)
{
    IntersectionFrustum frustum;
    setFrustumAngles(frustum.frustum, 90.0f, 90.0f, 1.0f, 100.0f);
    setFrustumPoses(frustum.frustum, camera, camera);
    return frustum;
}

TEST(Intersection, DispatchOnTheOtherType)
{
    const IntersectionSphere a = sphereAt({0, 0, 0}, 1);
    const IntersectionSphere b = sphereAt({2, 0, 0}, 1);
    EXPECT_TRUE(a.intersects(b)) << "radius-1 spheres 2 apart touch";
    EXPECT_FALSE(a.intersects(sphereAt({2.01f, 0, 0}, 1)));

    const IntersectionFrustum view = frustumAt(PoseMatrix::identity());
    // Two frustums never count as intersecting here, even when they are identical.
    EXPECT_FALSE(view.intersects(frustumAt(PoseMatrix::identity()))) << "frustum against frustum";
    EXPECT_TRUE(view.intersects(sphereAt({0, 0, -10}, 1)));
    EXPECT_TRUE(sphereAt({0, 0, -10}, 1).intersects(view));
    // The far plane at 100 plus the radius of 1 reaches to 101, so a centre at 101.1 is out.
    EXPECT_FALSE(view.intersects(sphereAt({0, 0, -101.1f}, 1))) << "0.1 beyond far with radius 1";

    const IntersectionOBBox cube = cubeAt({0, 0, -10}, 1);
    EXPECT_TRUE(view.intersects(cube));
    EXPECT_TRUE(cube.intersects(view));
    EXPECT_TRUE(cube.intersects(cubeAt({1.9f, 0, -10}, 1)));
    EXPECT_FALSE(cube.intersects(cubeAt({0, 2.1f, -10}, 1)));
    // The cube's near face is at z = -9. A sphere of radius 0.5 at -8.5 just touches it, and one
    // at -8.4 ends at -8.9, short of the face.
    EXPECT_TRUE(cube.intersects(sphereAt({0, 0, -8.5f}, 0.5f)));
    EXPECT_TRUE(sphereAt({0, 0, -8.5f}, 0.5f).intersects(cube));
    EXPECT_FALSE(sphereAt({0, 0, -8.4f}, 0.5f).intersects(cube));
}

TEST(Intersection, BoxSeenFromAFrustumUsesBothTests)
{
    // Right of the view: the box's bound reaches over the right plane, the
    // box's corners do not. The box asks only its bound; the frustum asks both.
    const IntersectionFrustum view = frustumAt(PoseMatrix::identity());
    // The centre is (12.3 - 10) / √2 = 1.63 from the right plane, within the bound's radius of
    // 1.73. The nearest corner has x = 11.3 at z = -11, where the view ends at 11, so the corners
    // are outside. Swapping the two volumes therefore changes the answer.
    const IntersectionOBBox box = cubeAt({12.3f, 0, -10}, 1);
    EXPECT_TRUE(box.intersects(view));
    EXPECT_FALSE(view.intersects(box));
}

TEST(Intersection, UniformBoxBoundReachesItsCorners)
{
    const IntersectionOBBox cube = cubeAt({0, 0, 0}, 1);
    EXPECT_NEAR(cube.radius(), std::sqrt(3.0f), 1e-6f);
    // Touches the corner (1, 1, 1) from outside, beyond a bound of radius 1.
    EXPECT_TRUE(cube.intersects(sphereAt({1.5f, 1.5f, 1.5f}, 0.9f)));
    EXPECT_FALSE(cube.intersects(sphereAt({1.5f, 1.5f, 1.5f}, 0.85f)));
}

TEST(Intersection, PlacementOperations)
{
    PoseMatrix scaled = PoseMatrix::translation({1, 2, 3});
    // Gives the x axis a length of 2, so the pose carries scale as well as position.
    scaled.rotation.row[0] = {2, 0, 0};

    IntersectionOBBox box;
    box.setPoseScaled(scaled, {1, 2, 2});
    // The pose's scale moves into the half extents: x becomes 1 × 2, and y and z stay 2. The
    // stored rotation is left with unit axes, hence the identity check below.
    EXPECT_EQ(box.box.halfExtents, (Vector3{2, 2, 2}));
    EXPECT_EQ(box.radius(), 6.0f) << "length of (1, 2, 2) times the longest axis";
    EXPECT_EQ(box.pose().rotation, Matrix3::identity());
    box.setPose(PoseMatrix::translation({5, 5, 5}));
    EXPECT_EQ(box.box.halfExtents, (Vector3{2, 2, 2})) << "setPose keeps the half extents";
    // Corner 0 is the one with the smallest coordinates: 5 - 2 = 3 on each axis.
    EXPECT_TRUE(test::near(box.box.corners[0], {3, 3, 3}));

    IntersectionSphere sphere;
    sphere.setPoseScaled(PoseMatrix::identity(), {0, 3, 4});
    // The radius is the length of the scale vector, √(0 + 9 + 16) = 5, not its largest component.
    EXPECT_EQ(sphere.radius(), 5.0f);
    sphere.setPose(scaled);
    EXPECT_EQ(sphere.pose(), scaled) << "taken unchanged";
    EXPECT_EQ(sphere.radius(), 5.0f);
    // The inverse has to undo the doubled x axis as well as the offset, so x is -1/2 rather than
    // -1.
    EXPECT_TRUE(test::near(sphere.sphere.inversePose.origin, {-0.5f, -2, -3}));

    IntersectionFrustum frustum = frustumAt(scaled);
    frustum.setPoseUniform(PoseMatrix::identity(), 5.0f);
    EXPECT_EQ(frustum.pose(), scaled) << "placement operations leave a frustum alone";
    EXPECT_EQ(frustum.radius(), 0.1f);
}

TEST(Intersection, ContainsAPoint)
{
    // A box of half extents (2, 1, 1) at (10, 0, 0), turned a quarter about
    // z: its long axis then runs along y.
    PoseMatrix turned = PoseMatrix::translation({10, 0, 0});
    turned.rotation = PoseMatrix::fromAxisAngle(1.5707964f, {0, 0, 1});
    IntersectionOBBox rotatedBox;
    rotatedBox.setPoseScaled(turned, {2, 1, 1});
    const IntersectionOBBox cube = cubeAt({0, 0, 0}, 1);
    const IntersectionSphere sphere = sphereAt({0, 0, 5}, 2);
    const IntersectionFrustum view = frustumAt(PoseMatrix::identity());

    const struct {
        // The cases hold references, so the volumes are declared above and outlive the table.
        // Points lying exactly on a surface count as inside.
        const Intersection& volume;
        Vector3 point;
        bool inside;
        const char* what;
    } cases[] = {
        {cube, {0.5f, -0.5f, 0.25f}, true, "box: inside"},
        {cube, {1, 0, 0}, true, "box: on a face"},
        {cube, {1, 1, 1}, true, "box: on a corner"},
        {cube, {1.01f, 0, 0}, false, "box: beyond one face"},
        {cube, {1.01f, 1.01f, 0}, false, "box: beyond an edge"},
        {rotatedBox, {10, 1.9f, 0}, true, "turned box: along its long axis, now y"},
        {rotatedBox, {10.5f, -1.5f, 0.5f}, true, "turned box: inside off centre"},
        {rotatedBox, {11.9f, 0, 0}, false, "turned box: along x it is short"},
        {rotatedBox, {10, 2.1f, 0}, false, "turned box: past its long end"},
        {sphere, {0, 1, 5}, true, "sphere: inside"},
        {sphere, {0, 0, 7}, true, "sphere: on the surface"},
        {sphere, {1.5f, 1.5f, 5}, false, "sphere: inside its box, outside the sphere"},
        {sphere, {0, 0, 7.01f}, false, "sphere: just outside"},
        {view, {0, 0, -10}, true, "frustum: ahead on the axis"},
        {view, {10, 0, -10}, true, "frustum: on the right plane"},
        {view, {0, 0, -100}, true, "frustum: on the far plane"},
        {view, {0, 0, -0.5f}, true, "frustum: before the near plane, which is not tested"},
        {view, {10.1f, 0, -10}, false, "frustum: right of the view"},
        {view, {0, -10.1f, -10}, false, "frustum: below the view"},
        {view, {0, 0, -100.1f}, false, "frustum: beyond the far plane"},
        {view, {0, 0, 1}, false, "frustum: behind the camera"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.volume.contains(c.point), c.inside) << c.what;
}

TEST(IntersectionHelper, RectanglesReachTwiceTheirSize)
{
    // Each rectangle is given by corner, size and angle in degrees. Its centre lies half a size
    // from the corner, but its reach from there is the full size. Two squares of size 10 therefore
    // meet until their centres are more than 20 apart. For the flat bar, the centres are 10 apart
    // vertically against a reach of 2 + 2 = 4, so they meet only once the bar is turned.
    const struct {
        IntersectionHelperData2D a, b;
        bool expected;
        const char* what;
    } cases[] = {
        {{0, 0, 10, 10, 0}, {15, 0, 10, 10, 0}, true, "half extents are the full size: centres 5 and 20"},
        {{0, 0, 10, 10, 0}, {20, 0, 10, 10, 0}, true, "exactly touching at the doubled size"},
        {{0, 0, 10, 10, 0}, {25, 0, 10, 10, 0}, false, "centres 25 apart"},
        {{0, 0, 10, 10, 0}, {0, 21, 10, 10, 0}, false, "apart vertically"},
        {{0, 0, 40, 2, 0}, {30, 10, 2, 2, 0}, false, "right of a flat bar, above its reach"},
        {{0, 0, 40, 2, 30}, {30, 10, 2, 2, 0}, true, "the bar turned 30 degrees reaches it"},
    };
    for (const auto& c : cases) {
        IntersectionHelper helper{c.a, c.b};
        EXPECT_EQ(helper.testBox2Box(), c.expected) << c.what;
        // The answer must not depend on which rectangle comes first, including when just one of
        // them is turned.
        IntersectionHelper swapped{c.b, c.a};
        EXPECT_EQ(swapped.testBox2Box(), c.expected) << c.what << " (swapped)";
    }
}

} // namespace
} // namespace kv
