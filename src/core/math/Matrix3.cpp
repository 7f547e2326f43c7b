/*
 * Inverts a 3 x 3 matrix from cross products of its rows, giving up with the zero matrix as soon
 * as one determinant is unusable.
 */
#include "core/math/Matrix3.h"

#include <cmath>

namespace kv {

Matrix3 invertMatrix3(const Matrix3& m)
{
    const Vector3& x = m.row[0];
    const Vector3& y = m.row[1];
    const Vector3& z = m.row[2];
    const Vector3 columns[3] = {cross(y, z), cross(z, x), cross(x, y)};
    const float determinants[3] = {dot(x, columns[0]), dot(y, columns[1]), dot(z, columns[2])};

    Matrix3 inverse{};
    for (int c = 0; c < 3; ++c) {
        if (determinants[c] == 0.0f || !std::isfinite(determinants[c]))
            return Matrix3{};
        // The three determinants agree only up to rounding; dividing by its own keeps row c ·
        // column c near 1. Diagonal 2, 4, 5: column 0 is (20, 0, 0) / 40 = (0.5, 0, 0).
        const Vector3 column = columns[c] * (1.0f / determinants[c]);
        for (int r = 0; r < 3; ++r)
            inverse(r, c) = column[r];
    }
    return inverse;
}

} // namespace kv
