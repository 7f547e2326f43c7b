// A model of a model file in an unlit material (kind 3), drawn by OpenGL on
// Mesa's software rasterizer with a lamp of the scene's light data just
// before it: with shaders and on the fixed-function passes it shows its
// texture in the light set's ambient alone, where the same model in a lit
// material (kind 6) is brighter by the lamp. The sample's stairs' lamp keeps
// its own colours so, whatever lamps come near it.
#include "LitModelGame.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace glow_pixels {

using test::colourChannel;

constexpr int32_t UNLIT_KIND = 3;
constexpr int32_t LIT_KIND = 6;

// An upright white panel three units before the camera, at its height,
// facing it; `kind` is its material's.
std::string panelSource(int32_t kind)
{
    const std::string material = "material kind " + std::to_string(kind) + " texture procwhitemap weight 1\n";
    const std::string level = " box 2 2 0.1 at 0 0 3\n";
    return "element panel\n" + material + "lod 0" + level + "lod 1" + level + "lod 2" + level;
}

// The lamp between the camera and the panel.
const Vector3 LAMP_PLACE {0.0f, 0.0f, 1.5f};
constexpr int32_t PANEL_X = test::LIT_VIEW_WIDTH / 2;
constexpr int32_t PANEL_Y = test::LIT_VIEW_HEIGHT / 2;

uint32_t panelColour(int32_t kind, int32_t details)
{
    const std::string source = panelSource(kind);
    test::LitModelGame game("panel", "panel", source.c_str());
    EXPECT_TRUE(game.start(details, LAMP_PLACE, "lighthouse_default"));
    return game.pixel(PANEL_X, PANEL_Y);
}

TEST(GlowPixels, AnUnlitModelShowsTheAmbientAloneWhereALampBrightensALitOne)
{
    const struct {
        int32_t details;
        const char* what;
    } paths[] = {{2, "shaders"}, {0, "fixed function"}};
    // The light set's exterior ambient (60, 64, 80) on a white texture.
    const int32_t ambient[] = {60, 64, 80};
    const int32_t shifts[] = {16, 8, 0};
    constexpr int32_t TOLERANCE = 4;
    for (const auto& path : paths) {
        SCOPED_TRACE(path.what);
        const uint32_t unlit = panelColour(UNLIT_KIND, path.details);
        const uint32_t lit = panelColour(LIT_KIND, path.details);
        for (size_t channel = 0; channel < std::size(shifts); ++channel) {
            EXPECT_NEAR(colourChannel(unlit, shifts[channel]), ambient[channel], TOLERANCE) << std::hex << unlit;
            EXPECT_GT(colourChannel(lit, shifts[channel]), ambient[channel] + 40) << std::hex << lit;
        }
    }
}

} // namespace glow_pixels
} // namespace kv
