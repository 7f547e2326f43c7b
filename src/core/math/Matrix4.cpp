#include "core/math/Matrix4.h"

#include "platform/math/MatrixProduct.h"

namespace kv {

Matrix4 operator*(const Matrix4& a, const Matrix4& b)
{
    Matrix4 product;
    platform::multiplyRowMajor4x4(std::span<const float, 16>(&a.m[0][0], 16),
        std::span<const float, 16>(&b.m[0][0], 16), std::span<float, 16>(&product.m[0][0], 16));
    return product;
}

} // namespace kv
