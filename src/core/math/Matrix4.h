// A 4 x 4 row-major matrix for the renderer's conventions (row vectors,
// translation in the fourth row), e.g. a view frustum's projection.
#pragma once

#include <type_traits>

namespace kv {

struct Matrix4 {
    float m[4][4] = {};

    friend constexpr bool operator==(const Matrix4&, const Matrix4&) = default;
};

static_assert(sizeof(Matrix4) == 64 && std::is_standard_layout_v<Matrix4>);

} // namespace kv
