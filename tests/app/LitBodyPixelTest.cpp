// A body of a model file lit by a lamp of the scene's light data and its
// light set, drawn by OpenGL on Mesa's software rasterizer: with shaders
// (details 2, one light pass per lamp over the ambient pass) and on the
// fixed-function passes (details 0, the lamp as a device light) it gives
// nearly the same picture, and on both paths its side towards the lamp is
// clearly brighter than its side away from it.
#include "LitModelGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace kv {
namespace {

using test::colourChannel;

// An upright white drum of a lit material three units before the camera,
// its middle at the camera's height: round, so that its faces turn from
// the lamp to away from it.
constexpr const char* BODY_SOURCE = R"(
element body
material kind 6 texture procwhitemap weight 1
lod 0 cylinder 1.2 2.4 48 at 0 -1.2 3
lod 1 cylinder 1.2 2.4 48 at 0 -1.2 3
lod 2 cylinder 1.2 2.4 48 at 0 -1.2 3
)";
// The lamp stands beside the drum, at its middle's height, towards the
// world's -x: the scene's camera shows that side on the picture's right.
const Vector3 LAMP_PLACE {-3.0f, 0.0f, 2.0f};

// Points across the drum's middle, from its side away from the lamp (the
// picture's left) to its side towards it (the picture's right).
std::vector<std::pair<int32_t, int32_t>> acrossTheBody()
{
    std::vector<std::pair<int32_t, int32_t>> points;
    for (int32_t x = 170; x <= 230; x += 10)
        points.emplace_back(x, 150);
    return points;
}

std::vector<uint32_t> bodyPicture(int32_t details)
{
    test::LitModelGame game("body", "drum", BODY_SOURCE);
    EXPECT_TRUE(game.start(details, LAMP_PLACE, "lighthouse_default"));
    if (!game.element())
        return {};
    std::vector<uint32_t> picture = game.pixels(acrossTheBody());
    EXPECT_EQ(game.element()->lights.size(), 1u) << "the lamp reaches the body";
    return picture;
}

int32_t bodyBrightness(uint32_t colour)
{
    return colourChannel(colour, 16) + colourChannel(colour, 8) + colourChannel(colour, 0);
}

TEST(LitBodyPixels, TheLitBodyLooksAlikeWithShadersAndOnTheFixedFunctionPasses)
{
    const std::vector<uint32_t> shaded = bodyPicture(2);
    const std::vector<uint32_t> fixed = bodyPicture(0);
    ASSERT_EQ(shaded.size(), acrossTheBody().size());
    ASSERT_EQ(fixed.size(), shaded.size());
    // The fixed pipeline lights the vertices with the device's attenuation
    // and its own diffuse scale, the shaders the pixels: the two agree
    // within a loose tolerance (the fixed-function lamp comes out up to a
    // fifth of full scale brighter).
    constexpr int32_t LOOSE_TOLERANCE = 64;
    for (size_t i = 0; i < shaded.size(); ++i) {
        SCOPED_TRACE(acrossTheBody()[i].first);
        for (const int32_t shift : {16, 8, 0})
            EXPECT_NEAR(colourChannel(shaded[i], shift), colourChannel(fixed[i], shift), LOOSE_TOLERANCE)
                << std::hex << shaded[i] << " " << fixed[i];
    }
    for (const auto* picture : {&shaded, &fixed}) {
        SCOPED_TRACE(picture == &shaded ? "shaders" : "fixed function");
        const uint32_t farSide = picture->front();
        const uint32_t lampSide = picture->back();
        EXPECT_GT(bodyBrightness(lampSide), bodyBrightness(farSide) + 120) << std::hex << lampSide << " " << farSide;
        // The far side shows the light set's ambient (60, 64, 80), not black.
        EXPECT_NEAR(bodyBrightness(farSide), 60 + 64 + 80, 12) << std::hex << farSide;
    }
}

} // namespace
} // namespace kv
