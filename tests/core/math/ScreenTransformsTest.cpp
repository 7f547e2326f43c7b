// The virtual screen's fixed conversions, by where they take known points.
#include "core/math/ScreenTransforms.h"

#include <gtest/gtest.h>

#include <array>

namespace kv {
namespace {

// Only x and y are worked out. With z at 0 the matrix's third row adds nothing, so it isn't read.
std::array<float, 2> transformed(const Matrix4& m, float x, float y)
{
    // A row vector (x, y, 0, 1); the conversions keep w at 1.
    return {x * m.m[0][0] + y * m.m[1][0] + m.m[3][0], x * m.m[0][1] + y * m.m[1][1] + m.m[3][1]};
}

TEST(ScreenTransforms, KnownPointsLandWhereTheyShould)
{
    // Clip space spans 2 units with y pointing up, so x becomes x / 512 - 1 and y becomes 1 - y /
    // 384: (0, 0) goes to (-1, 1). The quad's corners lie half a unit from its centre, and (x +
    // 0.5) × 1024 takes -0.5 to 0 and 0.5 to 1024, with y not flipped.
    const struct {
        const Matrix4& matrix;
        float x, y;
        std::array<float, 2> expected;
        const char* what;
    } cases[] = {
        {virtualScreenToClip(), 512.0f, 384.0f, {0.0f, 0.0f}, "the screen's centre is clip space's"},
        {virtualScreenToClip(), 0.0f, 0.0f, {-1.0f, 1.0f}, "the top-left corner"},
        {virtualScreenToClip(), 1024.0f, 768.0f, {1.0f, -1.0f}, "the bottom-right corner"},
        {screenQuadTransform(), -0.5f, -0.5f, {0.0f, 0.0f}, "the unit quad's corner on the screen's"},
        {screenQuadTransform(), 0.5f, 0.5f, {1024.0f, 768.0f}, "and its opposite corner"},
        {halfPixelOffset(), 0.0f, 0.0f, {-1.0f / 2048.0f, 1.0f / 1536.0f}, "half a pixel left and up"},
    };
    // The label tells which row failed, as all of them share these checks.
    for (const auto& c : cases) {
        const std::array<float, 2> got = transformed(c.matrix, c.x, c.y);
        EXPECT_FLOAT_EQ(got[0], c.expected[0]) << c.what;
        EXPECT_FLOAT_EQ(got[1], c.expected[1]) << c.what;
    }
}

} // namespace
} // namespace kv
