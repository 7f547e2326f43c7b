// The 4 x 4 product: the order of a product is the order points are moved
// in.
#include "core/math/Matrix4.h"
#include "core/math/PoseMatrix.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace kv {
namespace {

std::array<float, 3> movedPoint(const Matrix4& m, float x, float y, float z)
{
    // A row vector (x, y, z, 1), divided by its w.
    std::array<float, 4> out {};
    for (int column = 0; column < 4; ++column)
        out[static_cast<size_t>(column)] = x * m.m[0][column] + y * m.m[1][column] + z * m.m[2][column] + m.m[3][column];
    return {out[0] / out[3], out[1] / out[3], out[2] / out[3]};
}

Matrix4 scale(float s)
{
    Matrix4 m = Matrix4::identity();
    m.m[0][0] = s;
    m.m[1][1] = s;
    m.m[2][2] = s;
    return m;
}

TEST(Matrix4Product, MovesPointsByTheLeftFactorFirst)
{
    const Matrix4 move = Matrix4::translation(1.0f, 2.0f, 3.0f);
    const struct {
        Matrix4 product;
        std::array<float, 3> expected;
        const char* what;
    } cases[] = {
        {move * scale(2.0f), {4.0f, 6.0f, 8.0f}, "moved, then scaled"},
        {scale(2.0f) * move, {3.0f, 4.0f, 5.0f}, "scaled, then moved"},
        {Matrix4::identity() * move, {2.0f, 3.0f, 4.0f}, "the identity on the left changes nothing"},
        {move * Matrix4::identity(), {2.0f, 3.0f, 4.0f}, "nor on the right"},
    };
    for (const auto& c : cases) {
        const auto point = movedPoint(c.product, 1.0f, 1.0f, 1.0f);
        EXPECT_FLOAT_EQ(point[0], c.expected[0]) << c.what;
        EXPECT_FLOAT_EQ(point[1], c.expected[1]) << c.what;
        EXPECT_FLOAT_EQ(point[2], c.expected[2]) << c.what;
    }
}

TEST(Matrix4Product, APoseAndItsInverseMakeTheIdentity)
{
    PoseMatrix pose;
    pose.rotation = PoseMatrix::fromAxisAngle(0.7f, Vector3{0.0f, 1.0f, 0.0f});
    pose.origin = {5.0f, -2.0f, 0.5f};
    const Matrix4 product = pose.toMatrix4x4() * pose.inverse().toMatrix4x4();
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_NEAR(product.m[row][column], row == column ? 1.0f : 0.0f, 1e-6f) << row << ", " << column;
}

// Saved poses and pixel comparisons rely on products coming out bit for bit
// as the plain dot product gives them: each element adds its four terms in
// order, starting from 0. Terms that cancel show the order: 1e8 + 1 is 1e8
// in floats, so adding the 1 before the -1e8 loses it, and after keeps it.
TEST(Matrix4Product, EachElementAddsItsTermsInOrder)
{
    Matrix4 left {};
    left.m[0][0] = 1e8f;
    left.m[0][1] = 1.0f;
    left.m[0][2] = -1e8f;
    left.m[1][0] = 1.0f;
    left.m[1][1] = 1e8f;
    left.m[1][2] = -1e8f;
    left.m[2][3] = -0.0f;
    Matrix4 right {};
    for (int k = 0; k < 4; ++k)
        for (int column = 0; column < 4; ++column)
            right.m[k][column] = 1.0f;
    const Matrix4 product = left * right;
    for (int column = 0; column < 4; ++column) {
        EXPECT_EQ(product.m[0][column], 0.0f) << "the 1 lost between 1e8 and -1e8, column " << column;
        EXPECT_EQ(product.m[1][column], 0.0f) << "the 1 lost before 1e8, column " << column;
        EXPECT_FALSE(std::signbit(product.m[2][column])) << "a sum starts from +0, column " << column;
    }
    left.m[0][3] = 1.0f;
    const Matrix4 kept = left * right;
    EXPECT_EQ(kept.m[0][0], 1.0f) << "a 1 added after the cancelling pair stays";
}

} // namespace
} // namespace kv
