// A model's cached mesh placement is, bit for bit, the mesh placement
// followed by the model's pose with each axis scaled, worked out afresh,
// through a run in which each input alone changes and comes back, the scale
// turns negative (a mirrored model), and a -0 or a NaN appears.
#include "model/MemberPlacementCache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace kv {
namespace {

// The placement as the model worked it out before it kept one.
PoseMatrix scaledThenComposed(const PoseMatrix& meshPlacement, const PoseMatrix& pose, const Vector3& scale)
{
    PoseMatrix scaled = pose;
    for (int axis = 0; axis < 3; ++axis)
        scaled.rotation.row[axis] = pose.rotation.row[axis] * scale[axis];
    PoseMatrix out = meshPlacement;
    out.multiply(scaled);
    return out;
}

bool samePoseBits(const PoseMatrix& a, const PoseMatrix& b)
{
    return std::memcmp(&a, &b, sizeof(PoseMatrix)) == 0;
}

PoseMatrix turnedAndMoved(float angle, const Vector3& origin)
{
    return {PoseMatrix::fromAxisAngle(angle, {0.0f, 1.0f, 0.0f}), origin};
}

TEST(MemberPlacementCacheTest, GivesWhatAFreshCompositionGivesForEachSetInTurn)
{
    const PoseMatrix mesh = turnedAndMoved(0.3f, {0.5f, 1.0f, -0.25f});
    const PoseMatrix pose = turnedAndMoved(1.1f, {10.0f, 0.0f, -4.0f});
    const Vector3 scale {1.5f, 1.5f, 1.5f};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    PoseMatrix meshWithNegativeZero = PoseMatrix::translation({0.0f, 2.0f, 0.0f});
    meshWithNegativeZero.origin.x = -0.0f;
    PoseMatrix poseWithNaN = pose;
    poseWithNaN.rotation.row[1].y = nan;
    struct Case {
        PoseMatrix mesh;
        PoseMatrix pose;
        Vector3 scale;
        const char* what;
    };
    const Case cases[] = {
        {mesh, pose, scale, "a placement, first"},
        {mesh, pose, scale, "the same inputs again"},
        {turnedAndMoved(0.3f, {0.5f, 1.5f, -0.25f}), pose, scale, "the mesh placement alone changes"},
        {mesh, pose, scale, "the mesh placement comes back"},
        {mesh, turnedAndMoved(1.2f, {10.0f, 0.0f, -4.0f}), scale, "the pose alone turns"},
        {mesh, turnedAndMoved(1.1f, {10.0f, 0.0f, -5.0f}), scale, "the pose alone moves"},
        {mesh, pose, scale, "the pose comes back"},
        {mesh, pose, {1.5f, 2.0f, 1.5f}, "the scale alone changes"},
        {mesh, pose, {-1.5f, 1.5f, 1.5f}, "a negative scale: mirrored"},
        {mesh, pose, {-1.5f, -1.5f, -1.5f}, "negative on every axis"},
        {mesh, pose, scale, "the scale comes back"},
        {meshWithNegativeZero, pose, scale, "a -0 in the mesh placement"},
        {PoseMatrix::translation({0.0f, 2.0f, 0.0f}), pose, scale, "the same with +0"},
        {mesh, pose, {1.5f, -0.0f, 1.5f}, "a -0 scale"},
        {mesh, pose, {1.5f, 0.0f, 1.5f}, "a +0 scale"},
        {mesh, poseWithNaN, scale, "a NaN in the pose"},
        {mesh, poseWithNaN, scale, "the same NaN again"},
        {mesh, pose, {nan, 1.0f, 1.0f}, "a NaN scale"},
        {mesh, pose, scale, "the first inputs, after others"},
    };
    MemberPlacementCache cache;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PoseMatrix expected = scaledThenComposed(c.mesh, c.pose, c.scale);
        EXPECT_TRUE(samePoseBits(MemberPlacementCache::compose(c.mesh, c.pose, c.scale), expected));
        EXPECT_TRUE(samePoseBits(cache.placementOf(c.mesh, c.pose, c.scale), expected));
    }
}

} // namespace
} // namespace kv
