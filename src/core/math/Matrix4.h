// A 4 x 4 row-major matrix for the renderer's conventions (row vectors,
// translation in the fourth row), e.g. a view frustum's projection. The
// device's matrix has the same layout (render/device/DeviceMatrix.h).
#pragma once

#include <type_traits>

namespace kv {

struct Matrix4 {
    float m[4][4] = {};

    static constexpr Matrix4 identity()
    {
        Matrix4 matrix;
        for (int i = 0; i < 4; ++i)
            matrix.m[i][i] = 1.0f;
        return matrix;
    }
    // The identity moved by (x, y, z).
    static constexpr Matrix4 translation(float x, float y, float z)
    {
        Matrix4 matrix = identity();
        matrix.m[3][0] = x;
        matrix.m[3][1] = y;
        matrix.m[3][2] = z;
        return matrix;
    }

    // `a` then `b`: a point p becomes p × a × b.
    friend Matrix4 operator*(const Matrix4& a, const Matrix4& b);

    friend constexpr bool operator==(const Matrix4&, const Matrix4&) = default;
};

static_assert(sizeof(Matrix4) == 64 && std::is_standard_layout_v<Matrix4>);

} // namespace kv
