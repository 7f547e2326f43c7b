#include "core/math/Matrix4.h"

#include "platform/math/MatrixProduct.h"

#include <array>
#include <bit>

namespace kv {

Matrix4 operator*(const Matrix4& a, const Matrix4& b)
{
    // The rows laid end to end, as the product reads them.
    using Flat = std::array<float, 16>;
    Flat product {};
    platform::multiplyRowMajor4x4(std::bit_cast<Flat>(a), std::bit_cast<Flat>(b), product);
    return std::bit_cast<Matrix4>(product);
}

} // namespace kv
