// An element's cached world-view products are, bit for bit, what fresh
// products of the same three matrices give, through a run in which each
// factor alone changes, comes back, turns mirrored, takes a -0 or a NaN.
#include "model/WorldViewCache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace kv {
namespace {

using platform::GfxMatrix;

// Changes one entry of its own copy and returns it, so the set-ups below can be built by nesting
// calls and a row can differ from its neighbour in a single factor.
GfxMatrix withEntry(GfxMatrix matrix, size_t entry, float value)
{
    matrix.m[entry] = value;
    return matrix;
}

// Compares bytes and not values: a -0 in place of a 0 counts as a difference, and a NaN with the
// same bits counts as equal.
bool sameMatrixBits(const GfxMatrix& a, const GfxMatrix& b)
{
    return std::memcmp(a.m.data(), b.m.data(), sizeof(a.m)) == 0;
}

TEST(WorldViewCacheTest, GivesWhatFreshProductsGiveForEachSetUpInTurn)
{
    const GfxMatrix placed = withEntry(withEntry(withEntry(GfxMatrix::identity(), 12, 3.0f), 13, -2.0f), 14, 0.5f);
    // A rotation about the y axis with cosine 0.8 and sine 0.6, whose squares add up to 1, so the
    // turn adds no scaling.
    const GfxMatrix turned = withEntry(withEntry(withEntry(withEntry(placed, 0, 0.8f), 2, -0.6f), 8, 0.6f), 10, 0.8f);
    // A negative scale on one axis: the placement of a mirrored model.
    const GfxMatrix mirrored = withEntry(withEntry(turned, 0, -0.8f), 2, 0.6f);
    const GfxMatrix view = withEntry(withEntry(withEntry(GfxMatrix::identity(), 12, -1.0f), 13, 0.25f), 14, 7.0f);
    GfxMatrix projection = GfxMatrix::identity();
    projection.m[0] = 1.3f;
    projection.m[5] = 1.7f;
    projection.m[10] = 1.0001f;
    projection.m[11] = 1.0f;
    projection.m[14] = -0.10001f;
    // One value is used for all NaN rows, so the repeated row has the same bits as the one before
    // it.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        GfxMatrix world;
        GfxMatrix view;
        GfxMatrix projection;
        const char* what;
    };
    // Each row runs against what the previous one left in the cache. After a factor changes, the
    // next row mostly brings the old one back, so a result kept from either set-up by mistake
    // would show. The last row returns to the first set-up after a NaN has passed through.
    const Case cases[] = {
        {placed, view, projection, "a placement, first"},
        {placed, view, projection, "the same set-up again"},
        {turned, view, projection, "the world alone changes"},
        {turned, withEntry(view, 13, 0.5f), projection, "the view alone changes"},
        {turned, view, projection, "the view comes back"},
        {turned, view, withEntry(projection, 0, 1.2f), "the projection alone changes"},
        {turned, view, projection, "the projection comes back"},
        {mirrored, view, projection, "a mirrored placement"},
        {withEntry(mirrored, 12, -3.0f), view, projection, "mirrored and moved to negative x"},
        {withEntry(mirrored, 1, -0.0f), view, projection, "a -0 where the world had a 0"},
        {mirrored, withEntry(view, 1, -0.0f), projection, "a -0 where the view had a 0"},
        {mirrored, view, withEntry(projection, 1, -0.0f), "a -0 where the projection had a 0"},
        {withEntry(placed, 4, nan), view, projection, "a NaN in the world"},
        {withEntry(placed, 4, nan), view, projection, "the same NaN again"},
        {placed, withEntry(view, 14, nan), projection, "a NaN in the view"},
        {placed, view, projection, "the first set-up, after others"},
    };
    // Shared by all rows, as only a cache that already holds products can return stale ones.
    WorldViewCache cache;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The grouping matters: world times view comes first and projection second. Floating-point
        // products grouped the other way can differ in their last bits, and the comparison is
        // exact.
        const GfxMatrix worldView = platform::gfxMultiply(c.world, c.view);
        const GfxMatrix worldViewProjection = platform::gfxMultiply(worldView, c.projection);
        const WorldViewProducts& got = cache.productsOf(c.world, c.view, c.projection);
        // Both products are checked in every row. When the projection alone changes, the first
        // must stay the same while the second must not keep its old value.
        EXPECT_TRUE(sameMatrixBits(got.worldView, worldView));
        EXPECT_TRUE(sameMatrixBits(got.worldViewProjection, worldViewProjection));
    }
}

} // namespace
} // namespace kv
