// Model shadows drawn by OpenGL on Mesa's software rasterizer: a scene whose
// data places two models of model files, a box whose element casts shadows
// over a floor whose element receives them, shows the floor darker under
// the box than beside it once the shadow faded in; a soft shadow's edge
// fades where a hard one steps.
#include "LitModelGame.h"

#include "render/pass/shadow/SceneShadows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace kv {
namespace model_shadow_pixels {

// A small box standing just over a floor, both of one white lit material,
// lit by a lamp of the light data; the shadows fall from the scene's own
// light, which the scene makes where its models cast and receive.
constexpr const char* BOX_SOURCE = "element body casts\nmaterial kind 6 texture procwhitemap weight 1\n"
                                   "lod 0 box 0.4 0.4 0.4\nlod 1 box 0.4 0.4 0.4\nlod 2 box 0.4 0.4 0.4\n";
constexpr const char* FLOOR_SOURCE = "element slab receives\nmaterial kind 6 texture procwhitemap weight 1\n"
                                     "lod 0 plane 6 6\nlod 1 plane 6 6\nlod 2 plane 6 6\n";
constexpr Vector3 BOX_PLACE {0.6f, -0.9f, 0.3f};
constexpr Vector3 FLOOR_PLACE {0.0f, -1.2f, 2.0f};

struct BoxOverFloor : test::LitModelGame {
    explicit BoxOverFloor(int32_t shadowLevel) : LitModelGame("box", "box", BOX_SOURCE, BOX_PLACE)
    {
        addModel("floor", "floor", FLOOR_SOURCE, FLOOR_PLACE);
        shadows = shadowLevel;
    }
    // The lamp stands where the scene's light does, above the camera's left.
    bool start() { return LitModelGame::start(2, {-1.5f, 1.0f, -2.5f}, "lighthouse_default", 12.0f); }
};

int32_t brightness(uint32_t colour)
{
    return test::colourChannel(colour, 16) + test::colourChannel(colour, 8) + test::colourChannel(colour, 0);
}

// The floor round the box, where its shadow falls (the light stands behind
// the camera's right), and a point of the floor far from it.
constexpr int32_t AROUND_LEFT = 90;
constexpr int32_t AROUND_RIGHT = 180;
constexpr int32_t AROUND_TOP = 220;
constexpr int32_t AROUND_BOTTOM = 260;
constexpr int32_t LIT_X = 300;
constexpr int32_t LIT_Y = 240;

// The darkest pixel round the box and the far floor's brightness, after
// frames of `seconds` each.
std::pair<int32_t, int32_t> darkestAndLit(BoxOverFloor& game, double seconds)
{
    std::vector<std::pair<int32_t, int32_t>> points;
    for (int32_t y = AROUND_TOP; y < AROUND_BOTTOM; y += 2)
        for (int32_t x = AROUND_LEFT; x < AROUND_RIGHT; x += 2)
            points.emplace_back(x, y);
    points.emplace_back(LIT_X, LIT_Y);
    game.frameSeconds = seconds;
    const std::vector<uint32_t> colours = game.pixels(points);
    int32_t darkest = 3 * 255;
    for (size_t i = 0; i + 1 < colours.size(); ++i)
        darkest = std::min(darkest, brightness(colours[i]));
    return {darkest, brightness(colours.back())};
}

TEST(ModelShadowPixels, AReceivingFloorIsDarkerUnderACastingModelThanBesideIt)
{
    BoxOverFloor game(1);
    ASSERT_TRUE(game.start()) << game.game.log->lastText();
    const Model* box = game.scene->findModel("box");
    const Model* floor = game.scene->findModel("floor");
    ASSERT_NE(box, nullptr);
    ASSERT_NE(floor, nullptr);
    EXPECT_NE(box->flags & Model::FLAG_SHADOW_CASTER, 0u);
    EXPECT_NE(floor->flags & Model::FLAG_SHADOW_RECEIVER, 0u);
    // Before the light's item faded in the floor round the box is as lit
    // as the far floor (the box is drawn in the floor's colour).
    const auto [before, litBefore] = darkestAndLit(game, 0.0);
    const auto [shadowed, lit] = darkestAndLit(game, 2.0);
    const SceneShadows& shadows = *game.scene->shadows();
    ASSERT_EQ(shadows.casters().size(), 1u);
    ASSERT_EQ(shadows.casters()[0].items.size(), 1u);
    EXPECT_FLOAT_EQ(shadows.casters()[0].items[0].weight, 1.0f);
    EXPECT_GT(litBefore, 150);
    EXPECT_GT(before, litBefore / 2);
    EXPECT_LT(shadowed, lit / 3) << "in the shadow " << shadowed << ", beside it " << lit;
}

// The brightness of the floor round the box after the shadow faded in.
std::vector<int32_t> aroundTheBox(BoxOverFloor& game)
{
    std::vector<std::pair<int32_t, int32_t>> points;
    for (int32_t y = AROUND_TOP; y < AROUND_BOTTOM; y += 4)
        for (int32_t x = AROUND_LEFT; x < AROUND_RIGHT; ++x)
            points.emplace_back(x, y);
    game.frameSeconds = 2.0;
    std::vector<int32_t> area;
    for (const uint32_t colour : game.pixels(points))
        area.push_back(brightness(colour));
    return area;
}

TEST(ModelShadowPixels, ASoftShadowsEdgeIsAGradientWhereAHardOneSteps)
{
    // The pixels round the box between a fifth and four fifths of the way
    // from the shadow's darkness to the lit floor: the soft shadow's edge
    // fades over several of them where the hard one steps; the box's own
    // edges are the same in both.
    const auto between = [](const std::vector<int32_t>& area) {
        const int32_t lit = *std::max_element(area.begin(), area.end());
        const int32_t dark = *std::min_element(area.begin(), area.end());
        int32_t count = 0;
        for (const int32_t value : area)
            count += value > dark + (lit - dark) / 5 && value < lit - (lit - dark) / 5 ? 1 : 0;
        return std::pair {count, lit - dark};
    };
    int32_t counts[2] = {};
    for (const int32_t level : {1, 2}) {
        SCOPED_TRACE(level == 1 ? "hard" : "soft");
        BoxOverFloor game(level);
        ASSERT_TRUE(game.start()) << game.game.log->lastText();
        const auto [count, spread] = between(aroundTheBox(game));
        EXPECT_GT(spread, 300) << "the shadow is there";
        counts[level - 1] = count;
    }
    EXPECT_GE(counts[1], counts[0] + 20) << "a gradient: hard " << counts[0] << ", soft " << counts[1];
}

} // namespace model_shadow_pixels
} // namespace kv
