// Each texture slot of a material binds to the sampler named for it; the
// light mask and anything outside the slots bind to none.
#include "render/resource/material/MaterialSlots.h"
#include "render/resource/shader/ShaderVariableTable.h"

#include <gtest/gtest.h>

#include <string_view>

namespace kv {
namespace {

TEST(MaterialSlotsTest, EachSlotBindsToTheSamplerNamedForIt)
{
    struct Case {
        int32_t slot;
        std::string_view sampler; // "" for none
    };
    const Case cases[] = {
        {MATERIAL_SLOT_DIFFUSE, "sdiffusemap"},
        {MATERIAL_SLOT_LIGHTMAP, "slightmap"},
        {MATERIAL_SLOT_ENVIRONMENT, "scubemap"},
        {MATERIAL_SLOT_TERRAIN, "sterrainmap"},
        {MATERIAL_SLOT_SPECULAR, "sspecularmap"},
        {MATERIAL_SLOT_NORMAL_MAP, "snormalmap"},
        {MATERIAL_SLOT_HEIGHT_MAP, "sheightmap"},
        {MATERIAL_SLOT_TERRAIN_SPECULAR, "sterrainspecularmap"},
        {MATERIAL_SLOT_TERRAIN_NORMAL_MAP, "sterrainnormalmap"},
        {MATERIAL_SLOT_TERRAIN_HEIGHT_MAP, "sterrainheightmap"},
        {MATERIAL_SLOT_LIGHT_MASK, ""},
        {-1, ""},
        {MATERIAL_SLOT_COUNT, ""},
    };
    const ShaderVariableTable variables;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        const int32_t sampler = materialSlotSampler(c.slot);
        if (c.sampler.empty())
            EXPECT_EQ(sampler, -1);
        else
            EXPECT_EQ(variables.name(sampler), c.sampler);
    }
}

} // namespace
} // namespace kv
