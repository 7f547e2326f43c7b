// The 4 x 4 product against the plain one, bit for bit: each element is
// 0 + a(r,0) b(0,c) + a(r,1) b(1,c) + ..., added in that order.
#include "platform/math/MatrixProduct.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <string>

namespace kv::platform {
namespace {

using Flat = std::array<float, 16>;

constexpr float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();
constexpr float INFINITE = std::numeric_limits<float>::infinity();
// Half of this lies midway between zero and the smallest float and rounds to zero, so the
// denormals case expects zeros.
constexpr float TINY = std::numeric_limits<float>::denorm_min();

// The reference the real product is held to. Element (r, c) lies at r * 4 + c. Changing the order
// of k changes the rounding, and with it the bits demanded of the code under test.
Flat plainProduct(const Flat& a, const Flat& b)
{
    Flat out {};
    for (size_t row = 0; row < 4; ++row)
        for (size_t column = 0; column < 4; ++column) {
            float sum = 0.0f;
            for (size_t k = 0; k < 4; ++k)
                sum += a[row * 4 + k] * b[k * 4 + column];
            out[row * 4 + column] = sum;
        }
    return out;
}

Flat filled(float value)
{
    Flat m;
    m.fill(value);
    return m;
}

struct ProductCase {
    std::string name;
    Flat a;
    Flat b;
};

TEST(MatrixProduct, MatchesThePlainProductBitForBit)
{
    const Flat identity {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const Flat general {2, 1, 0.5f, 0.25f, -1, 3, 0.1f, 0, 0.3f, -0.7f, 4, 0.2f, 1, 2, 3, 1};
    const Flat perspective {1.3f, 0, 0, 0, 0, 1.7f, 0, 0, 0, 0, 1.0001f, 1, 0, 0, -0.10001f, 0};
    const Flat mirrored {-2, 0, 0, 0, 0, 3, 0, 0, 0, 0, -0.5f, 0, 7, -8, 9, 1};
    // Added in k order, 1e8 + 1 - 1e8 + 1 is 1; in any other order it is 0 or 2.
    const Flat cancelling {1e8f, 1, -1e8f, 1, 1, 1e8f, 1, -1e8f, -1e8f, 1, 1e8f, 1, 3, 1e-8f, -3, 1e8f};
    Flat withNaN = general;
    // Element 6 is row 1, column 2. In the first factor it spoils row 1 of the product, in the
    // second factor column 2.
    withNaN[6] = NOT_A_NUMBER;
    Flat withInfinity = general;
    // Element 9 is row 2, column 1, so it meets row 1 of the second factor. With general that row
    // is -1, 3, 0.1, 0, and row 2 of the product becomes -infinity, infinity, infinity, NaN.
    withInfinity[9] = INFINITE;
    const Flat zeros = filled(0.0f);
    // In the overflow case 3e38 * 2 exceeds the largest float, about 3.4e38, so the elements
    // become infinity.
    const ProductCase cases[] = {
        {"identity by general", identity, general},
        {"general by identity", general, identity},
        {"general by perspective", general, perspective},
        {"mirrored by general", mirrored, general},
        {"general by mirrored", general, mirrored},
        {"cancelling by ones", cancelling, filled(1.0f)},
        {"ones by cancelling", filled(1.0f), cancelling},
        // The sum starts at +0: -0 terms only add up to +0.
        {"negative zeros", filled(-0.0f), filled(1.0f)},
        {"negative zero products", general, filled(-0.0f)},
        {"denormals", filled(TINY), filled(0.5f)},
        {"overflow", filled(3e38f), filled(2.0f)},
        {"NaN in a", withNaN, general},
        {"NaN in b", general, withNaN},
        // Infinity times 0 is NaN, infinity alone stays.
        {"infinity by zeros", withInfinity, zeros},
        {"infinity by general", withInfinity, general},
    };
    for (const ProductCase& test : cases) {
        const Flat expected = plainProduct(test.a, test.b);
        // Prefilled with a value that stands out, so an element the product fails to write shows
        // as a mismatch.
        Flat actual = filled(12345.0f);
        multiplyRowMajor4x4(test.a, test.b, actual);
        // Bits are compared because float equality would reject NaN against NaN and accept -0
        // against +0.
        for (size_t i = 0; i < 16; ++i)
            EXPECT_EQ(std::bit_cast<uint32_t>(actual[i]), std::bit_cast<uint32_t>(expected[i]))
                << test.name << " element " << i << ": " << actual[i] << " against " << expected[i];
    }
}

TEST(MatrixProduct, OutputMayBeTheFirstFactor)
{
    const Flat b {1.3f, 0, 0, 0, 0, 1.7f, 0, 0, 0, 0, 1.0001f, 1, 0, 0, -0.10001f, 0};
    Flat a {2, 1, 0.5f, 0.25f, -1, 3, 0.1f, 0, 0.3f, -0.7f, 4, 0.2f, 1, 2, 3, 1};
    // Computed before the call, which overwrites a. Element 0 of the result lands on a[0], which
    // the rest of row 0 still needs, so the product has to read a row before storing over it.
    const Flat expected = plainProduct(a, b);
    multiplyRowMajor4x4(a, b, a);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ(std::bit_cast<uint32_t>(a[i]), std::bit_cast<uint32_t>(expected[i])) << i;
}

} // namespace
} // namespace kv::platform
