#include "platform/math/MatrixProduct.h"

#include <cstring>

namespace kv::platform {

namespace {

// Four floats the compiler keeps in one vector register; its lanes multiply
// and add exactly as four separate floats do.
using Lanes = float __attribute__((vector_size(16)));

Lanes loadLanes(const float* from)
{
    Lanes lanes;
    std::memcpy(&lanes, from, sizeof(lanes));
    return lanes;
}

} // namespace

void multiplyRowMajor4x4(std::span<const float, 16> a, std::span<const float, 16> b, std::span<float, 16> out)
{
    // A row's four sums grow together, a term at a time: each sum still adds
    // its terms in k order from 0, as the plain dot product does, and comes
    // out the same (the 0 it starts from turns a first -0 term into +0, as
    // there). Written out without loops: the rows of b are read once for all
    // four rows of the product, and there is no loop to count.
    const Lanes b0 = loadLanes(b.data());
    const Lanes b1 = loadLanes(b.data() + 4);
    const Lanes b2 = loadLanes(b.data() + 8);
    const Lanes b3 = loadLanes(b.data() + 12);
    for (size_t row = 0; row < 4; ++row) {
        const float* factors = a.data() + row * 4;
        Lanes sum = Lanes {0.0f, 0.0f, 0.0f, 0.0f};
        sum += factors[0] * b0;
        sum += factors[1] * b1;
        sum += factors[2] * b2;
        sum += factors[3] * b3;
        std::memcpy(out.data() + row * 4, &sum, sizeof(sum));
    }
}

} // namespace kv::platform
