// The scene's lights and light sets reaching drawn models, drawn by OpenGL
// on Mesa's software rasterizer: a floor of a model file placed by a data
// scene, lit by a lamp of the scene's light data. A face turned away from
// the lamp shows the light set's ambient colour (not black); a face towards
// it is brighter; a lamp bound to another light set does not reach the
// floor; the view's fog (what the sky writes) reaches the floor's material.
#include "LitModelGame.h"

#include "scene/Light.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

using namespace platform;
using test::colourChannel;

// A floor of one white lit part, 1.2 below the model's origin, reaching
// back from the camera.
constexpr const char* FLOOR_SOURCE = R"(
element water
material kind 6 texture procwhitemap weight 1
lod 0 plane 6 6 at 0 -1.2 2
lod 1 plane 6 6 at 0 -1.2 2
lod 2 plane 6 6 at 0 -1.2 2
)";
// A point on the floor, in front of the camera.
constexpr int32_t FLOOR_X = 200;
constexpr int32_t FLOOR_Y = 250;

struct LitFloorGame : test::LitModelGame {
    LitFloorGame() : LitModelGame("floor", "floor", FLOOR_SOURCE) {}
    // The lamp stands `lampHeight` over the model's origin.
    bool start(int32_t details, float lampHeight, const char* lampSet)
    {
        return LitModelGame::start(details, {0.0f, lampHeight, 0.0f}, lampSet);
    }
    uint32_t floorColour() { return pixel(FLOOR_X, FLOOR_Y); }
};

// The light set's exterior ambient (60, 64, 80) out of 255 on a white
// texture.
void expectLightSetAmbient(uint32_t colour)
{
    constexpr int32_t TOLERANCE = 4;
    EXPECT_NEAR(colourChannel(colour, 16), 60, TOLERANCE) << std::hex << colour;
    EXPECT_NEAR(colourChannel(colour, 8), 64, TOLERANCE) << std::hex << colour;
    EXPECT_NEAR(colourChannel(colour, 0), 80, TOLERANCE) << std::hex << colour;
}

// The lamp's white light well above the ambient in every channel.
void expectLitAboveAmbient(uint32_t colour)
{
    EXPECT_GT(colourChannel(colour, 16), 60 + 40) << std::hex << colour;
    EXPECT_GT(colourChannel(colour, 8), 64 + 40) << std::hex << colour;
    EXPECT_GT(colourChannel(colour, 0), 80 + 40) << std::hex << colour;
}

TEST(ModelLightPixels, AFaceTurnedAwayFromTheLampShowsTheLightSetsAmbientOnBothPaths)
{
    for (const int32_t details : {2, 0}) {
        SCOPED_TRACE(details);
        LitFloorGame game;
        ASSERT_TRUE(game.start(details, -3.0f, "lighthouse_default"));
        const uint32_t colour = game.floorColour();
        ASSERT_NE(game.element(), nullptr);
        EXPECT_EQ(game.element()->lights.size(), 1u) << "the lamp reaches the floor, from below";
        expectLightSetAmbient(colour);
    }
}

TEST(ModelLightPixels, AFaceTowardsTheLampIsBrighterThanTheAmbientOnBothPaths)
{
    for (const int32_t details : {2, 0}) {
        SCOPED_TRACE(details);
        LitFloorGame game;
        ASSERT_TRUE(game.start(details, 3.0f, "lighthouse_default"));
        const uint32_t colour = game.floorColour();
        expectLitAboveAmbient(colour);
    }
}

TEST(ModelLightPixels, ALampOfAnotherLightSetDoesNotReachTheFloor)
{
    LitFloorGame game;
    ASSERT_TRUE(game.start(2, 3.0f, "lighthouse_cellar"));
    const uint32_t colour = game.floorColour();
    ASSERT_NE(game.element(), nullptr);
    EXPECT_TRUE(game.element()->lights.empty());
    expectLightSetAmbient(colour);
}

TEST(ModelLightPixels, WithoutALampTheFloorTakesTheLightSetOfItsPlace)
{
    LitFloorGame game;
    ASSERT_TRUE(game.start(2, 0.0f, nullptr));
    const uint32_t colour = game.floorColour();
    ASSERT_NE(game.element(), nullptr);
    EXPECT_TRUE(game.element()->lights.empty());
    ASSERT_NE(game.element()->lightSet, nullptr);
    EXPECT_EQ(game.element()->lightSet->nameView(), "lighthouse_default");
    EXPECT_EQ(game.model()->lightSetName(), "lighthouse_default");
    expectLightSetAmbient(colour);
}

TEST(ModelLightPixels, TheViewsFogReachesTheFloorOnBothPaths)
{
    for (const int32_t details : {2, 0}) {
        SCOPED_TRACE(details);
        LitFloorGame game;
        // Fogged from a hundredth of a unit on: the whole floor takes the
        // horizon's colour.
        game.host.views[VIEW_FOG_NEAR] = 0.0f;
        game.host.views[VIEW_FOG_FAR] = 0.01f;
        game.host.views[VIEW_HORIZON] = 0.2f;
        game.host.views[VIEW_HORIZON + 1] = 0.6f;
        game.host.views[VIEW_HORIZON + 2] = 0.4f;
        ASSERT_TRUE(game.start(details, 3.0f, "lighthouse_default"));
        const uint32_t colour = game.floorColour();
        constexpr int32_t TOLERANCE = 3;
        EXPECT_NEAR(colourChannel(colour, 16), 51, TOLERANCE) << std::hex << colour;
        EXPECT_NEAR(colourChannel(colour, 8), 153, TOLERANCE) << std::hex << colour;
        EXPECT_NEAR(colourChannel(colour, 0), 102, TOLERANCE) << std::hex << colour;
    }
}

TEST(ModelLightPixels, TheFloorIsLitByTheLampsOfItsLightSetThatReachItsPlaceAndAreShown)
{
    // A hidden lamp stays among the floor's lights (its light set and
    // volume still match) but lights nothing.
    const struct {
        const char* what;
        float lampHeight;
        const char* lampSet;
        bool hidden;
        bool listed;
        bool lit;
    } cases[] = {
        {"its set, in reach", 3.0f, "lighthouse_default", false, true, true},
        {"another set", 3.0f, "lighthouse_cellar", false, false, false},
        {"its set, out of reach", 80.0f, "lighthouse_default", false, false, false},
        {"hidden", 3.0f, "lighthouse_default", true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LitFloorGame game;
        ASSERT_TRUE(game.start(2, c.lampHeight, c.lampSet));
        Light* lamp = game.scene->findLight("lamp");
        ASSERT_NE(lamp, nullptr);
        if (c.hidden)
            lamp->hide();
        const uint32_t colour = game.floorColour();
        ASSERT_NE(game.element(), nullptr);
        EXPECT_TRUE(lamp->registered()) << "pushed with its scene";
        const std::vector<GameObjectLink> expected =
            c.listed ? std::vector<GameObjectLink> {GameObjectLink::fromObject(lamp)} : std::vector<GameObjectLink> {};
        EXPECT_EQ(game.element()->lights, expected);
        if (c.lit)
            expectLitAboveAmbient(colour);
        else
            expectLightSetAmbient(colour);
    }
}

} // namespace
} // namespace kv
