// Which of the scene's lights throw a model's shadow: a lamp of the light
// data that casts shadows does so only for a model it lights (its light set
// and reach), never through the scene's walls to every model of the scene.
#include "LitModelGame.h"

#include "scene/light/KvLight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace kv {
namespace {

constexpr const char* CASTER_SOURCE = R"(
element body casts
material kind 6 texture procwhitemap weight 1
lod 0 box 1 1 1
lod 1 box 1 1 1
lod 2 box 1 1 1
)";

TEST(ModelShadowLights, ALampThatCastsShadowsThrowsAModelsShadowOnlyWhereItLightsTheModel)
{
    const struct {
        const char* lampSet;
        bool throwsShadow;
    } cases[] = {
        {"lighthouse_default", true},
        {"lighthouse_cellar", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lampSet);
        test::LitModelGame game("crate", "crate", CASTER_SOURCE);
        game.shadows = 1;
        game.lampFlags = KvLight::FLAG_SHADOW;
        ASSERT_TRUE(game.start(2, {0.0f, 2.0f, 0.0f}, c.lampSet));
        (void)game.pixels({{0, 0}});
        const Light* lamp = game.scene->findLight("lamp");
        ASSERT_NE(lamp, nullptr);
        std::vector<GameObjectLink> links;
        game.model()->collectElementLinks(links);
        const bool found = std::find(links.begin(), links.end(), GameObjectLink::fromObject(lamp)) != links.end();
        EXPECT_EQ(found, c.throwsShadow);
    }
}

} // namespace
} // namespace kv
