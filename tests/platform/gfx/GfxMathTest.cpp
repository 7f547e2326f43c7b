// Matrix inverse and transpose, and planes from a point and a normal moved by
// a matrix, as the renderer uses them for the mirror's clip plane.
#include "platform/gfx/GfxMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kv::platform {
namespace {

// Takes the values row by row, so the number at index row * 4 + column lands at (row, column):
// index 12 is at(3, 0), where a translation keeps its x.
GfxMatrix rows(std::array<float, 16> values)
{
    GfxMatrix m;
    m.m = values;
    return m;
}

// Positive on the side the normal points to, zero on the plane, negative behind it. It is a true
// distance only when the normal has length one.
float dot(const GfxPlane& plane, const GfxVector3& point)
{
    return plane.a * point.x + plane.b * point.y + plane.c * point.z + plane.d;
}

// Treats the point as a row vector with w = 1 and divides by the resulting w, so w must not be
// zero. A negative w would also flip the side of a plane the point seems to lie on.
GfxVector3 transformPoint(const GfxVector3& p, const GfxMatrix& m)
{
    const float w = p.x * m.at(0, 3) + p.y * m.at(1, 3) + p.z * m.at(2, 3) + m.at(3, 3);
    return {(p.x * m.at(0, 0) + p.y * m.at(1, 0) + p.z * m.at(2, 0) + m.at(3, 0)) / w,
        (p.x * m.at(0, 1) + p.y * m.at(1, 1) + p.z * m.at(2, 1) + m.at(3, 1)) / w,
        (p.x * m.at(0, 2) + p.y * m.at(1, 2) + p.z * m.at(2, 2) + m.at(3, 2)) / w};
}

TEST(GfxMath, InverseTimesMatrixIsTheIdentity)
{
    const GfxMatrix cases[] = {
        rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, -4, 5, 1}),                          // translation
        rows({0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 0.5f, 0, 1, 1, 1, 1}),                      // rotation and scale
        rows({1.3f, 1, 0, 0, 0, 1.3f, 0, 0, 0, 0, 1.0001f, 1, 0, 0, -0.10001f, 0}),       // perspective
        rows({2, 1, 0.5f, 0.25f, -1, 3, 0.1f, 0, 0.3f, -0.7f, 4, 0.2f, 1, 2, 3, 1}),    // general
    };
    for (const GfxMatrix& m : cases) {
        GfxMatrix inverse;
        float determinant = 0.0f;
        ASSERT_TRUE(gfxMatrixInverse(&inverse, &determinant, m));
        EXPECT_NE(determinant, 0.0f);
        const GfxMatrix product = gfxMultiply(m, inverse);
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 4; ++column) {
                EXPECT_NEAR(product.at(row, column), row == column ? 1.0f : 0.0f, 1e-4f) << row << "," << column;
            }
        }
    }
}

TEST(GfxMath, SingularMatricesHaveNoInverse)
{
    // The nines are a marker: a failed inversion must leave the output as it was, while the
    // determinant is still written, from 7 to 0.
    GfxMatrix out = rows({9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
    const GfxMatrix before = out;
    float determinant = 7.0f;
    // The second row is twice the first, which makes the determinant exactly zero.
    const GfxMatrix flat = rows({1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1});
    EXPECT_FALSE(gfxMatrixInverse(&out, &determinant, flat));
    EXPECT_EQ(determinant, 0.0f);
    EXPECT_EQ(out, before);
    EXPECT_FALSE(gfxMatrixInverse(&out, nullptr, rows({})));
}

TEST(GfxMath, TransposeSwapsRowsAndColumns)
{
    const GfxMatrix m = rows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    const GfxMatrix t = gfxMatrixTranspose(m);
    EXPECT_EQ(t.at(0, 3), 13.0f);
    EXPECT_EQ(t.at(3, 0), 4.0f);
    EXPECT_EQ(gfxMatrixTranspose(t), m);
}

TEST(GfxMath, PlanesMoveWithTheInverseTransposeOfTheirTransform)
{
    // The water plane y = 2, facing up, carried into the space of a
    // perspective view-projection the way the mirror pass carries it.
    const GfxVector3 point {0.0f, 2.0f, 0.0f};
    // The last term is minus the normal times the point: -(1 * 2) = -2.
    const GfxPlane plane = gfxPlaneFromPointNormal(point, {0.0f, 1.0f, 0.0f});
    EXPECT_EQ(plane, (GfxPlane {0.0f, 1.0f, 0.0f, -2.0f}));
    EXPECT_GT(dot(plane, {5.0f, 3.0f, -1.0f}), 0.0f);

    // The view lowers y by 1 and pushes z out by 5, so the samples reach the projection with w = z
    // + 5, between 8 and 15. With w positive, the division keeps the sign of the distance.
    const GfxMatrix viewProjection = gfxMultiply(rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 5, 1}),
        rows({1.3f, 0, 0, 0, 0, 1.7f, 0, 0, 0, 0, 1.0001f, 1, 0, 0, -0.10001f, 0}));
    GfxMatrix inverse;
    // This matrix keeps plane times point unchanged until the divide by w. Sample (0, 2.5, 4) has
    // distance 0.5 before and about 0.5 / 9 = 0.056 after, so signs are compared, not sizes.
    ASSERT_TRUE(gfxMatrixInverse(&inverse, nullptr, gfxMatrixTranspose(viewProjection)));
    const GfxPlane moved = gfxPlaneTransform(plane, inverse);
    for (const GfxVector3& sample : {GfxVector3 {1, 2, 3}, GfxVector3 {-4, 2, 10}, GfxVector3 {0, 2.5f, 4},
             GfxVector3 {2, 1, 6}}) {
        const GfxVector3 clip = transformPoint(sample, viewProjection);
        const float before = dot(plane, sample);
        const float after = dot(moved, clip);
        // The exact comparison holds because 2 - 2 is exactly zero for the two samples at y = 2.
        if (before == 0.0f) {
            EXPECT_NEAR(after, 0.0f, 1e-4f);
        } else {
            EXPECT_EQ(before > 0.0f, after > 0.0f) << sample.x << "," << sample.y << "," << sample.z;
        }
    }
}

} // namespace
} // namespace kv::platform
