// The decisions of element drawing without a device: the cull mode of each
// geometry pass, which lights a part counts and how many passes they make,
// and where the scene's limit stops the light passes.
#include "model/ModelElementLighting.h"

#include "render/pass/element/ElementLight.h"
#include "render/resource/material/Material.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(ModelElementLightingTest, EachGeometryPassTakesTheCullModeOfItsMaterialAndHandedness)
{
    // The size of culls is the expected number of passes. Mirroring swaps 1 and 2 in the answers
    // and leaves 0 alone: mode 0 goes from 2 to 1, and mode 2 from {1, 2} to {2, 1}.
    const struct {
        int32_t cullMode;
        bool rightHanded;
        std::vector<int32_t> culls;
        const char* what;
    } cases[] = {
        {0, false, {2}, "one-sided, ordinary placement"},
        {1, false, {0}, "no culling"},
        {2, false, {1, 2}, "both sides: back faces, then front faces"},
        {0, true, {1}, "a mirrored placement turns the winding round"},
        {1, true, {0}, "no culling either way"},
        {2, true, {2, 1}, "both sides, mirrored: the other order"},
        {7, false, {0}, "a stored mode outside the table culls nothing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t passes = geometryPassCount(c.cullMode, false);
        // An assertion that ends the test, because the loop below uses the pass number as an index
        // into culls.
        ASSERT_EQ(passes, static_cast<int32_t>(c.culls.size()));
        for (int32_t pass = 0; pass < passes; ++pass)
            EXPECT_EQ(elementCullMode(c.cullMode, c.rightHanded, pass), c.culls[static_cast<size_t>(pass)]) << pass;
    }
    EXPECT_EQ(geometryPassCount(2, true), 1) << "a single-pass draw draws a two-sided material once";
}

TEST(ModelElementLightingTest, LightPassesStopAfterTheLightThatPassesTheLimit)
{
    // Each entry of lights is the number of passes that light needs. The running total is compared
    // after a whole light, and only a total above the limit stops. With {1, 1, 1} and limit 1, the
    // first light gives 1, which is not above it; the second gives 2 and ends the plan.
    const struct {
        std::vector<int32_t> lights;
        int32_t limit;
        int32_t passes;
        const char* what;
    } cases[] = {
        {{1, 3}, 100, 4, "two used lights, one of three passes"},
        {{1, 3}, 2, 4, "the limit is looked at after each light only"},
        {{1, 3}, 0, 1, "the first light already passes the limit"},
        {{3, 1}, 2, 3, "a three-pass light first"},
        {{1, 1, 1}, 1, 2, "one pass each: the second light passes the limit"},
        {{}, 100, 0, "no used lights"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<LightPass> plan = planLightPasses(c.lights, c.limit);
        // The ordinal runs on across lights, while subPass starts at 0 again for each light.
        ASSERT_EQ(static_cast<int32_t>(plan.size()), c.passes);
        for (size_t k = 0; k < plan.size(); ++k)
            EXPECT_EQ(plan[k].ordinal, static_cast<int32_t>(k));
    }
    // The plan for {1, 3} is light 0 once, then light 1 with sub-passes 0, 1 and 2, so entry 3 is
    // the last pass of the second light.
    const std::vector<LightPass> plan = planLightPasses({1, 3}, 100);
    EXPECT_EQ(plan[1].light, 1);
    EXPECT_EQ(plan[1].subPass, 0);
    EXPECT_EQ(plan[3].subPass, 2);
}

// A light whose whole diffuse colour goes to a fill colour.
struct FillingLight final : ElementLight {
    void addFillColor(const Material&, std::array<float, 3>& fill) const override
    {
        for (size_t c = 0; c < 3; ++c)
            fill[c] += diffuse[c];
    }
};

TEST(ModelElementLightingTest, CountedLightsEitherLightThePartOrOnlyFillIt)
{
    FillingLight plain;
    // The plain, three-pass and fill lights each use a colour channel of their own, so the summed
    // fill colour tells which of them went into it.
    plain.diffuse = {0.25f, 0.0f, 0.0f};
    FillingLight threePasses;
    threePasses.flags |= ELEMENT_LIGHT_THREE_PASSES;
    threePasses.diffuse = {0.0f, 0.5f, 0.0f};
    FillingLight interiorOnly;
    interiorOnly.flags &= ~ELEMENT_LIGHT_EXTERIOR;
    FillingLight fillLight;
    fillLight.diffuse = {0.0f, 0.0f, 0.125f};

    // Builds a new list for each case, because counting writes the used marks into it. The entries
    // point to the lights above, so a later change to a light's flags is seen through them.
    const auto lights = [&] {
        std::vector<CountedLight> made(6);
        made[0] = {{&plain, true, false}, true, false};
        made[1] = {{&threePasses, true, false}, true, false};
        made[2] = {{&interiorOnly, true, false}, true, false};
        made[3] = {{&fillLight, true, true}, true, false};
        // The last two entries are the plain light again, each with one condition switched off.
        // They must neither light nor fill: beyond the no-light range red is 0.25, not 0.5 or
        // 0.75.
        made[4] = {{&plain, false, false}, true, false};
        made[5] = {{&plain, true, false}, false, false};
        return made;
    };
    // The passes add up over the used lights. In the first row the plain light gives 1, the
    // three-pass light 3 and the fill light 1, which makes 5; class 5 also takes the interior-only
    // light and gets 6.
    const struct {
        int32_t lightGroup;
        bool fill;
        bool noLight;
        int32_t passes;
        std::vector<bool> used;
        std::array<float, 3> fillColour;
        const char* what;
    } cases[] = {
        {0, false, false, 5, {true, true, false, true, false, false}, {0, 0, 0},
            "near: every light of the class lights, the three-pass one three times"},
        {0, true, false, 4, {true, true, false, false, false, false}, {0, 0, 0.125f},
            "beyond the fill range the fill light only fills"},
        {0, false, true, 0, {false, false, false, false, false, false}, {0.25f, 0.5f, 0.125f},
            "beyond the no-light range every light only fills"},
        {1, false, false, 5, {true, true, true, false, false, false}, {0, 0, 0},
            "interior parts: the interior-only light lights; the fill light is exterior-only here"},
        {5, false, false, 6, {true, true, true, true, false, false}, {0, 0, 0},
            "another class takes every light"},
    };
    // Takes the fill light out of the interior class, so the row with light group 1 neither uses
    // it nor adds its blue to the fill.
    fillLight.flags &= ~ELEMENT_LIGHT_INTERIOR;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Material material;
        material.info.lightGroup = c.lightGroup;
        std::vector<CountedLight> counted = lights();
        // Must start at zero, since lights add to what is already there.
        std::array<float, 3> fill {};
        EXPECT_EQ(countElementLights(counted, material, c.fill, c.noLight, fill), c.passes);
        for (size_t k = 0; k < counted.size(); ++k)
            EXPECT_EQ(counted[k].used, c.used[k]) << k;
        // Exact comparison is fine here: the values are exact in binary and no channel gets more
        // than one light.
        EXPECT_EQ(fill, c.fillColour);
    }
}

} // namespace
} // namespace kv
