/*
 * Checks the rotation helpers and PoseMatrix against angles whose result is known. Points are row
 * vectors, so the rows of a matrix are where the x, y and z axes end up, and in a product the left
 * factor acts first. Quaternions and matrices are built separately from the same axis and angle
 * and must agree, which ties the two forms to one direction of turn. Most comparisons allow a
 * small tolerance; exact ones mark results that must come out unchanged.
 */
#include "core/math/PoseMatrix.h"
#include "core/math/Quaternion.h"
#include "core/math/Rotation.h"
#include "support/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace kv {
namespace {

using test::near;

using test::PI;
// Sine and cosine of 45 degrees, the half angle of a quarter turn.
constexpr float HALF_SQRT2 = 0.70710678f;

// The unit quaternion of angle radians about a unit axis.
Quaternion axisAngleQuaternion(const Vector3& axis, float angle)
{
    // The axis has to be of unit length, or the quaternion isn't either.
    const float s = std::sin(angle * 0.5f);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f)};
}

TEST(Rotation, QuaternionToMatrix)
{
    EXPECT_TRUE(near(quaternionToMatrix3(identityQuaternion()), Matrix3::identity()));
    // 90 degrees about z takes the x axis to y.
    const Matrix3 quarter = quaternionToMatrix3({0.0f, 0.0f, HALF_SQRT2, HALF_SQRT2});
    EXPECT_TRUE(near(quarter.row[0], {0.0f, 1.0f, 0.0f}));
    EXPECT_TRUE(near(quarter.row[1], {-1.0f, 0.0f, 0.0f}));
}

TEST(Rotation, QuaternionFromMatrixTakesEveryBranch)
{
    // The identity has trace 3. A half turn has trace -1 and w = 0, so nothing can be divided by
    // w, and the largest diagonal element picks the component to start from: x, y or z.
    const struct {
        Matrix3 m;
        Quaternion expected;
        const char* what;
    } cases[] = {
        {Matrix3::identity(), {0.0f, 0.0f, 0.0f, 1.0f}, "trace branch"},
        {{{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, {1.0f, 0.0f, 0.0f, 0.0f}, "180 about x: branch 0"},
        {{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}, {0.0f, 1.0f, 0.0f, 0.0f}, "180 about y: branch 1"},
        {{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, {0.0f, 0.0f, 1.0f, 0.0f}, "180 about z: branch 2"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(near(quaternionFromMatrix(c.m), c.expected)) << c.what;
}

TEST(Rotation, MatrixAndQuaternionAgreeWithAxisAngle)
{
    // The trace is 1 + 2 cos(angle), negative beyond 120 degrees: about -0.94 for 2.9 radians, but
    // still 0.17 for -2.0. All the axes have unit length, such as 0.48² + 0.6² + 0.64² = 1.
    const struct {
        Vector3 axis;
        float angle;
    } cases[] = {
        {{0, 0, 1}, PI / 2},           {{1, 0, 0}, 0.3f},
        {{0, 1, 0}, -2.0f},            {{0.6f, 0.8f, 0.0f}, 2.9f}, // near 180: non-trace branches
        {{0.48f, 0.6f, 0.64f}, 1.0f},  {{0.0f, 0.6f, -0.8f}, 3.1f},
    };
    for (const auto& c : cases) {
        const Quaternion q = axisAngleQuaternion(c.axis, c.angle);
        const Matrix3 m = PoseMatrix::fromAxisAngle(c.angle, c.axis);
        EXPECT_TRUE(near(quaternionToMatrix3(q), m)) << c.angle;
        // q and -q are the same rotation.
        Quaternion back = quaternionFromMatrix(m);
        // A negative dot product means the conversion chose the opposite sign, so bring it to q's
        // side before comparing components.
        if (dot(back, q) < 0.0f)
            back = {-back.x, -back.y, -back.z, -back.w};
        EXPECT_TRUE(near(back, q)) << c.angle;
    }
}

TEST(Rotation, SlerpFollowsTheShorterArc)
{
    const Quaternion q = axisAngleQuaternion({0, 0, 1}, PI / 2);
    const Quaternion minusQ = {-q.x, -q.y, -q.z, -q.w};
    for (const float t : {0.0f, 0.3f, 1.0f}) {
        // The angle between the inputs is 0, where the usual slerp weights divide by sin 0. The
        // result must still be exactly q.
        EXPECT_EQ(slerpQuaternion(q, q, t), q) << t;
        // The opposite sign is the same rotation, so there is nothing to turn, and the result
        // keeps the first input's sign even at t = 1.
        EXPECT_EQ(slerpQuaternion(q, minusQ, t), q) << t;
    }
    EXPECT_TRUE(near(slerpQuaternion(identityQuaternion(), q, 0.5f), axisAngleQuaternion({0, 0, 1}, PI / 4)));
    EXPECT_TRUE(near(slerpQuaternion(identityQuaternion(), q, 0.0f), identityQuaternion()));
    EXPECT_TRUE(near(slerpQuaternion(identityQuaternion(), q, 1.0f), q));
    // From the identity to -q turns the short way, towards +q's rotation.
    const Quaternion half = slerpQuaternion(identityQuaternion(), minusQ, 0.5f);
    // Compared as matrices, which leaves the sign of the quaternion open.
    EXPECT_TRUE(near(quaternionToMatrix3(half), PoseMatrix::fromAxisAngle(PI / 4, {0, 0, 1})));
}

TEST(Rotation, Normalize)
{
    Quaternion q{0.0f, 0.0f, 0.0f, 2.0f};
    normalizeQuaternion(q);
    EXPECT_EQ(q, (Quaternion{0.0f, 0.0f, 0.0f, 1.0f}));
    // Length 5, from 1 + 4 + 4 + 16 = 25.
    Quaternion skew{1.0f, 2.0f, 2.0f, 4.0f};
    normalizeQuaternion(skew);
    EXPECT_TRUE(near(skew, {0.2f, 0.4f, 0.4f, 0.8f}));
    // No direction to keep: left alone rather than NaN.
    Quaternion zero{};
    normalizeQuaternion(zero);
    EXPECT_EQ(zero, Quaternion{});
}

TEST(Rotation, BlendRotationHalfway)
{
    const Matrix3 quarter = PoseMatrix::fromAxisAngle(PI / 2, {0, 0, 1});
    // The blend must turn by 45 degrees. Averaging the elements would give a first row of (0.5,
    // 0.5, 0), only 0.71 long.
    EXPECT_TRUE(near(blendRotation(Matrix3::identity(), quarter, 0.5f), PoseMatrix::fromAxisAngle(PI / 4, {0, 0, 1})));
}

TEST(PoseMatrix, TransformUsesRowVectors)
{
    PoseMatrix pose;
    pose.rotation = PoseMatrix::fromAxisAngle(PI / 2, {0, 0, 1});
    pose.origin = {10, 0, 0};
    // The turn comes before the move: (1, 0, 0) becomes (0, 1, 0), then 10 is added to x. A
    // vector, below, takes the turn alone.
    EXPECT_TRUE(near(pose.transformPoint({1, 0, 0}), {10, 1, 0}));
    EXPECT_TRUE(near(pose.rotateVector({1, 0, 0}), {0, 1, 0}));
}

TEST(PoseMatrix, InverseUndoesThePlacement)
{
    const PoseMatrix shift = PoseMatrix::translation({1, -2, 3});
    const PoseMatrix inverse = shift.inverse();
    EXPECT_TRUE(near(inverse.rotation, Matrix3::identity()));
    EXPECT_TRUE(near(inverse.origin, {-1, 2, -3}));

    PoseMatrix scaledTurn;
    scaledTurn.rotation = PoseMatrix::fromAxisAngle(0.7f, {0.48f, 0.6f, 0.64f});
    // With a row doubled the matrix is no longer a pure rotation, so its transpose would not undo
    // it; the inverse has to handle scale.
    scaledTurn.rotation.row[1] *= 2.0f;
    scaledTurn.origin = {4, 5, 6};
    const Vector3 p{0.5f, -1.5f, 2.0f};
    EXPECT_TRUE(near(scaledTurn.inverse().transformPoint(scaledTurn.transformPoint(p)), p, 1e-4f));

    // A singular rotation has no inverse: zero rather than infinities.
    PoseMatrix flat = PoseMatrix::translation({1, 1, 1});
    // A zero row makes the determinant 0.
    flat.rotation.row[2] = {};
    EXPECT_EQ(flat.inverse().rotation, Matrix3{});
}

TEST(PoseMatrix, MultiplyAppliesThisThenOther)
{
    PoseMatrix a;
    a.rotation = PoseMatrix::fromAxisAngle(0.4f, {1, 0, 0});
    a.origin = {1, 2, 3};
    PoseMatrix b;
    b.rotation = PoseMatrix::fromAxisAngle(-1.1f, {0, 0.6f, 0.8f});
    b.origin = {-3, 0, 1};
    const Vector3 p{2, -1, 0.5f};
    PoseMatrix ab = a;
    ab.multiply(b);
    // multiply changes ab in place, and the result moves a point by a first and by b second.
    EXPECT_TRUE(near(ab.transformPoint(p), b.transformPoint(a.transformPoint(p)), 1e-4f));

    PoseMatrix turned = a;
    turned.rotate(b.rotation);
    // rotate turns the axes where they are; rotateWithOrigin, below, also swings the origin about
    // the world's.
    EXPECT_EQ(turned.origin, a.origin);
    EXPECT_TRUE(near(turned.rotateVector(p), b.rotateVector(a.rotateVector(p)), 1e-4f));

    PoseMatrix carried = a;
    carried.rotateWithOrigin(b.rotation);
    EXPECT_TRUE(near(carried.origin, b.rotateVector(a.origin), 1e-4f));
}

TEST(PoseMatrix, BlendAndMatrix4Forms)
{
    PoseMatrix a = PoseMatrix::translation({0, 0, 0});
    PoseMatrix b;
    b.rotation = PoseMatrix::fromAxisAngle(PI / 2, {0, 0, 1});
    b.origin = {2, 4, 6};
    const PoseMatrix half = PoseMatrix::blend(a, b, 0.5f);
    EXPECT_TRUE(near(half.rotation, PoseMatrix::fromAxisAngle(PI / 4, {0, 0, 1})));
    EXPECT_TRUE(near(half.origin, {1, 2, 3}));

    const Matrix4 m = b.toMatrix4x4();
    // The origin fills the last row, and the last column is (0, 0, 0, 1), as row vectors need.
    EXPECT_EQ(m.m[3][3], 1.0f);
    EXPECT_EQ(m.m[0][3], 0.0f);
    EXPECT_EQ(m.m[3][0], 2.0f);
    // Exact equality: going to the 4 x 4 form and back must not change a bit.
    EXPECT_EQ(PoseMatrix::fromMatrix4x4(m), b);
}

} // namespace
} // namespace kv
