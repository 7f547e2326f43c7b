// A 3 x 3 rotation (possibly scaled) as three rows X, Y, Z, used with row
// vectors: a direction v turns into v × M = v.x X + v.y Y + v.z Z.
#pragma once

#include "core/math/Vector3.h"

#include <type_traits>

namespace kv {

struct Matrix3 {
    Vector3 row[3];

    static constexpr Matrix3 identity() { return {{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}}; }

    // Row r, column c.
    constexpr float operator()(int r, int c) const { return row[r][c]; }
    constexpr float& operator()(int r, int c) { return row[r][c]; }

    friend constexpr bool operator==(const Matrix3&, const Matrix3&) = default;
};

static_assert(sizeof(Matrix3) == 36 && std::is_standard_layout_v<Matrix3>);

// v × m.
constexpr Vector3 operator*(const Vector3& v, const Matrix3& m)
{
    return m.row[0] * v.x + m.row[1] * v.y + m.row[2] * v.z;
}

// a followed by b: each row of a turned by b.
constexpr Matrix3 operator*(const Matrix3& a, const Matrix3& b)
{
    return {{a.row[0] * b, a.row[1] * b, a.row[2] * b}};
}

// The inverse by cofactors: its columns are Y × Z, Z × X and X × Y, each over
// its determinant. A singular matrix has no inverse; it gives the zero matrix
// so that nothing downstream turns into infinities.
Matrix3 invertMatrix3(const Matrix3& m);

} // namespace kv
