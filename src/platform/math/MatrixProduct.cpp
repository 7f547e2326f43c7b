#include "platform/math/MatrixProduct.h"

namespace kv::platform {

void multiplyRowMajor4x4(std::span<const float, 16> a, std::span<const float, 16> b, std::span<float, 16> out)
{
    for (size_t row = 0; row < 4; ++row) {
        for (size_t column = 0; column < 4; ++column) {
            float sum = 0.0f;
            for (size_t k = 0; k < 4; ++k)
                sum += a[row * 4 + k] * b[k * 4 + column];
            out[row * 4 + column] = sum;
        }
    }
}

} // namespace kv::platform
