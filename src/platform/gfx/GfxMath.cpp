/*
 * Inverts and transposes 4x4 matrices, and builds and transforms planes, without shared state. To
 * carry a plane along with moved points, a caller chains the pieces: gfxMatrixInverse, then
 * gfxMatrixTranspose, then gfxPlaneTransform with the result.
 */
#include "platform/gfx/GfxMath.h"

namespace kv::platform {

bool gfxMatrixInverse(GfxMatrix* out, float* determinant, const GfxMatrix& m)
{
    // Cofactor expansion by 2x2 minors, in double precision.
    double a[16];
    // The input is copied first and the output written last, so `out` may be the same matrix as
    // `m`.
    for (int i = 0; i < 16; ++i) {
        a[i] = m.m[static_cast<size_t>(i)];
    }
    // s0 to s5 are the 2x2 minors of the first eight values, c0 to c5 those of the last eight. The
    // determinant and the whole inverse are built from these twelve.
    const double s0 = a[0] * a[5] - a[4] * a[1];
    const double s1 = a[0] * a[6] - a[4] * a[2];
    const double s2 = a[0] * a[7] - a[4] * a[3];
    const double s3 = a[1] * a[6] - a[5] * a[2];
    const double s4 = a[1] * a[7] - a[5] * a[3];
    const double s5 = a[2] * a[7] - a[6] * a[3];
    const double c5 = a[10] * a[15] - a[14] * a[11];
    const double c4 = a[9] * a[15] - a[13] * a[11];
    const double c3 = a[9] * a[14] - a[13] * a[10];
    const double c2 = a[8] * a[15] - a[12] * a[11];
    const double c1 = a[8] * a[14] - a[12] * a[10];
    const double c0 = a[8] * a[13] - a[12] * a[9];
    const double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // Stored before the singular test, so the caller gets the determinant on failure too.
    if (determinant != nullptr) {
        *determinant = static_cast<float>(det);
    }
    // Only an exact zero is refused. A tiny determinant such as 1e-48 still gives an inverse
    // although it becomes 0 as a float, so go by the return value and not by `determinant`.
    if (det == 0.0) {
        return false;
    }
    const double k = 1.0 / det;
    const double r[16] = {
        (a[5] * c5 - a[6] * c4 + a[7] * c3) * k,
        (-a[1] * c5 + a[2] * c4 - a[3] * c3) * k,
        (a[13] * s5 - a[14] * s4 + a[15] * s3) * k,
        (-a[9] * s5 + a[10] * s4 - a[11] * s3) * k,
        (-a[4] * c5 + a[6] * c2 - a[7] * c1) * k,
        (a[0] * c5 - a[2] * c2 + a[3] * c1) * k,
        (-a[12] * s5 + a[14] * s2 - a[15] * s1) * k,
        (a[8] * s5 - a[10] * s2 + a[11] * s1) * k,
        (a[4] * c4 - a[5] * c2 + a[7] * c0) * k,
        (-a[0] * c4 + a[1] * c2 - a[3] * c0) * k,
        (a[12] * s4 - a[13] * s2 + a[15] * s0) * k,
        (-a[8] * s4 + a[9] * s2 - a[11] * s0) * k,
        (-a[4] * c3 + a[5] * c1 - a[6] * c0) * k,
        (a[0] * c3 - a[1] * c1 + a[2] * c0) * k,
        (-a[12] * s3 + a[13] * s1 - a[14] * s0) * k,
        (a[8] * s3 - a[9] * s1 + a[10] * s0) * k,
    };
    for (int i = 0; i < 16; ++i) {
        out->m[static_cast<size_t>(i)] = static_cast<float>(r[i]);
    }
    return true;
}

GfxMatrix gfxMatrixTranspose(const GfxMatrix& m)
{
    GfxMatrix result;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            result.at(row, column) = m.at(column, row);
        }
    }
    return result;
}

// d is chosen so that the point itself evaluates to 0: point (0, 0, 5) with normal (0, 0, 1) gives
// d = -5. A normal twice as long doubles d as well.
GfxPlane gfxPlaneFromPointNormal(const GfxVector3& point, const GfxVector3& normal)
{
    return {normal.x, normal.y, normal.z, -(point.x * normal.x + point.y * normal.y + point.z * normal.z)};
}

// Moving the plane z = 5, (0, 0, 1, -5), by 3 along z: the transposed inverse holds -3 at (2, 3),
// so d becomes -3 - 5 = -8, the plane z = 8.
GfxPlane gfxPlaneTransform(const GfxPlane& plane, const GfxMatrix& m)
{
    GfxPlane result;
    result.a = plane.a * m.at(0, 0) + plane.b * m.at(1, 0) + plane.c * m.at(2, 0) + plane.d * m.at(3, 0);
    result.b = plane.a * m.at(0, 1) + plane.b * m.at(1, 1) + plane.c * m.at(2, 1) + plane.d * m.at(3, 1);
    result.c = plane.a * m.at(0, 2) + plane.b * m.at(1, 2) + plane.c * m.at(2, 2) + plane.d * m.at(3, 2);
    result.d = plane.a * m.at(0, 3) + plane.b * m.at(1, 3) + plane.c * m.at(2, 3) + plane.d * m.at(3, 3);
    return result;
}

} // namespace kv::platform
