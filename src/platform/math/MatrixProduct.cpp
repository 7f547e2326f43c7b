#include "platform/math/MatrixProduct.h"

namespace kv::platform {

void multiplyRowMajor4x4(std::span<const float, 16> a, std::span<const float, 16> b, std::span<float, 16> out)
{
    // A row's four sums grow together, a term at a time, so the compiler
    // keeps them in one vector; each sum still adds its terms in k order
    // from 0, as the plain dot product does, and comes out the same.
    for (size_t row = 0; row < 4; ++row) {
        float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        for (size_t k = 0; k < 4; ++k) {
            const float factor = a[row * 4 + k];
            for (size_t column = 0; column < 4; ++column)
                sum[column] += factor * b[k * 4 + column];
        }
        for (size_t column = 0; column < 4; ++column)
            out[row * 4 + column] = sum[column];
    }
}

} // namespace kv::platform
