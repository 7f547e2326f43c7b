// An element's cached world inverse is, bit for bit, what a fresh inversion
// of the same matrix gives, through a run of matrices that repeat, change in
// one entry or have no inverse.
#include "model/WorldInverseCache.h"
#include "platform/gfx/GfxMath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace kv {
namespace {

using platform::GfxMatrix;

// Computes the expected value without the cache. A matrix that cannot be inverted gives the
// identity, the same fallback the cache has to show for the flattened rows.
GfxMatrix freshInverse(const GfxMatrix& world)
{
    GfxMatrix inverse;
    float determinant = 0.0f;
    if (!platform::gfxMatrixInverse(&inverse, &determinant, world))
        inverse = GfxMatrix::identity();
    return inverse;
}

// Takes the matrix by value and returns the changed copy, so calls can be nested and the source
// stays as it was.
GfxMatrix with(GfxMatrix matrix, size_t entry, float value)
{
    matrix.m[entry] = value;
    return matrix;
}

TEST(WorldInverseCacheTest, GivesWhatAFreshInversionGivesForEachMatrixInTurn)
{
    // Entries 12 to 14 hold the translation, here (3, -2, 0.5).
    const GfxMatrix moved = with(with(with(GfxMatrix::identity(), 12, 3.0f), 13, -2.0f), 14, 0.5f);
    const GfxMatrix scaled = with(with(moved, 0, 2.0f), 5, 0.25f);
    struct Case {
        GfxMatrix world;
        const char* what;
    };
    // The order is part of the test, because each row meets the cache as the row before left it.
    // Setting entry 10 to 0 makes the determinant 2 * 0.25 * 0 = 0, so that row has no inverse.
    const Case cases[] = {
        {GfxMatrix::identity(), "the identity, first"},
        {moved, "a placement"},
        {moved, "the same placement again"},
        {with(moved, 12, 3.5f), "moved along x only"},
        {with(with(moved, 12, 3.5f), 15, 2.0f), "the last entry only"},
        {scaled, "scaled"},
        {with(scaled, 10, 0.0f), "flattened: no inverse, the identity"},
        {with(scaled, 10, 0.0f), "the same flat matrix again"},
        {scaled, "back to the scaled one"},
        {with(scaled, 1, -0.0f), "a negative zero where a zero was"},
        {with(scaled, 4, std::numeric_limits<float>::quiet_NaN()), "a NaN"},
        {with(scaled, 4, std::numeric_limits<float>::quiet_NaN()), "the same NaN again"},
        {moved, "a placement seen before, after others"},
    };
    // One cache serves all rows; a new one for each row would never have an old result to reuse
    // wrongly.
    WorldInverseCache cache;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GfxMatrix expected = freshInverse(c.world);
        const GfxMatrix& got = cache.inverseOf(c.world);
        // Compares bytes, since == would treat -0 and 0 as equal and a NaN as unequal to itself.
        EXPECT_EQ(std::memcmp(got.m.data(), expected.m.data(), sizeof(expected.m)), 0);
    }
}

} // namespace
} // namespace kv
