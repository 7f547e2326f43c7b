// What an element keeps from its placement is, bit for bit, what the draws
// worked out afresh from it (the device's matrix, the mirrored mark, the
// inverse or the identity), through a run of placements that repeat, change
// in one value, mirror, lose their inverse, and carry a -0 or a NaN.
#include "model/ElementPlacementCache.h"
#include "platform/gfx/GfxMath.h"
#include "render/device/DeviceMatrix.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace kv {
namespace {

using platform::GfxMatrix;

struct Fresh {
    GfxMatrix world;
    GfxMatrix inverse;
    bool positiveDeterminant = false;
};

// As the element drawer worked them out before it kept them.
Fresh freshFrom(const PoseMatrix& placement)
{
    Fresh fresh;
    fresh.world = toGfxMatrix(placement.toMatrix4x4());
    float determinant = 0.0f;
    if (!platform::gfxMatrixInverse(&fresh.inverse, &determinant, fresh.world))
        fresh.inverse = GfxMatrix::identity();
    const Matrix3& m = placement.rotation;
    fresh.positiveDeterminant = dot(m.row[0], cross(m.row[1], m.row[2])) > 0.0f;
    return fresh;
}

bool sameBits(const GfxMatrix& a, const GfxMatrix& b)
{
    return std::memcmp(a.m.data(), b.m.data(), sizeof(a.m)) == 0;
}

PoseMatrix with(PoseMatrix placement, int row, int column, float value)
{
    if (row < 3)
        placement.rotation.row[row][column] = value;
    else
        placement.origin[column] = value;
    return placement;
}

TEST(ElementPlacementCacheTest, GivesWhatAFreshWorkingOutGivesForEachPlacementInTurn)
{
    const PoseMatrix turned {PoseMatrix::fromAxisAngle(0.7f, {0.0f, 1.0f, 0.0f}), {3.0f, -2.0f, 0.5f}};
    PoseMatrix mirrored = turned;
    mirrored.rotation.row[0] = turned.rotation.row[0] * -1.0f;
    const PoseMatrix flat = with(with(with(turned, 2, 0, 0.0f), 2, 1, 0.0f), 2, 2, 0.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        PoseMatrix placement;
        bool askInverse;
        const char* what;
    };
    const Case cases[] = {
        {PoseMatrix::identity(), true, "the identity, first"},
        {turned, false, "a placement, its inverse not asked for"},
        {turned, true, "the same placement, its inverse asked for now"},
        {with(turned, 3, 0, 3.5f), true, "moved along x only"},
        {with(turned, 1, 2, 0.25f), true, "one value of the turn only"},
        {mirrored, true, "mirrored"},
        {mirrored, true, "the same mirrored placement again"},
        {flat, true, "flattened: no inverse, the identity"},
        {flat, true, "the same flat placement again"},
        {turned, true, "back to one seen before, after others"},
        {with(turned, 3, 1, -0.0f), true, "a negative zero where a zero was not"},
        {with(PoseMatrix::identity(), 3, 2, -0.0f), true, "a negative zero where a zero was"},
        {with(turned, 1, 0, nan), true, "a NaN"},
        {with(turned, 1, 0, nan), true, "the same NaN again"},
        {turned, true, "the placement again"},
    };
    ElementPlacementCache cache;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Fresh expected = freshFrom(c.placement);
        const ElementPlacement& got = cache.of(c.placement);
        EXPECT_TRUE(sameBits(got.world(), expected.world));
        EXPECT_EQ(got.positiveDeterminant(), expected.positiveDeterminant);
        if (c.askInverse) {
            EXPECT_TRUE(sameBits(got.worldInverse(), expected.inverse));
        }
    }
}

} // namespace
} // namespace kv
