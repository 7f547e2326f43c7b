// The shader element passes on the null device with the default shader
// package: the flags each draw selects, how many draws a pass makes and
// with which blending, the failed material when the programs are missing,
// the shadow passes left out on the fixed pipeline, and the special-target
// pass.
#include "render/pass/element/ElementPassFixture.h"
#include "render/pass/element/ElementPasses.h"

#include <tuple>

namespace kv {
namespace {

using namespace platform;

// Each test starts with two texture files, a running cache and loaded shader programs. A failed
// assertion here keeps the test body from running.
class ElementPassesTest : public test::ElementPassFixture {
protected:
    void SetUp() override
    {
        dds("rock");
        dds("procshadow1");
        ASSERT_TRUE(start());
        ASSERT_TRUE(loadShaders()) << game.log->lastText();
    }
};

// Runs the lit pass once for each row and reads the light, mode and mask out of the setup recorded
// with the draw.
TEST_F(ElementPassesTest, LightBitsChooseTheLightModeAndMaskBySubPass)
{
    struct Case {
        uint32_t bits;
        const char* fields;
        int32_t subPass;
        int32_t light;
        int32_t lmode;
        int32_t lmask;
    };
    const uint32_t ATT = ELEMENT_LIGHT_ATTENUATION;
    const uint32_t MAP = ELEMENT_LIGHT_ATTENUATION_MAP;
    const uint32_t MASK = ELEMENT_LIGHT_MASK;
    const uint32_t POINT = ELEMENT_LIGHT_POINT;
    // The rows with all four bits show how one light is treated differently. In sub-pass 0 a type
    // 6 material gets the attenuation map and the mask. In sub-passes 1 and 2 the same bits fall
    // back to plain attenuation without a mask, and a type 18 material does so already in sub-pass
    // 0.
    const Case cases[] = {
        {POINT, "type 6", 0, LIGHT_POINT, LMODE_NO, LMASK_NO},
        {0, "type 6", 0, LIGHT_DIRECT, LMODE_NO, LMASK_NO},
        {POINT | ATT, "type 6", 0, LIGHT_POINT, LMODE_ATTEN, LMASK_NO},
        {POINT | ATT | MAP | MASK, "type 6", 0, LIGHT_POINT, LMODE_ATTENMAP, LMASK_YES},
        {POINT | ATT | MAP | MASK, "type 6", 1, LIGHT_POINT, LMODE_ATTEN, LMASK_NO},
        {POINT | ATT | MAP | MASK, "type 6", 2, LIGHT_POINT, LMODE_ATTEN, LMASK_NO},
        {POINT | ATT | MAP | MASK, "type 18", 0, LIGHT_POINT, LMODE_ATTEN, LMASK_NO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fields) + " sub-pass " + std::to_string(c.subPass));
        setup(std::string(c.fields) + "\ndiffuse rock");
        ASSERT_TRUE(material.allocate(*TextureManagerFixture::textures, MaterialVideo::of(videoSettings)));
        // The point field is true and attenuationMap false in every row, yet the row without bits
        // expects LIGHT_DIRECT and the first row with MAP expects LMODE_ATTENMAP. The lit pass
        // therefore has to go by the flag bits, not by the two separate queries.
        element.lights = {{c.bits, true, false}};
        element.draws.clear();
        ASSERT_TRUE(renderElementLit(*this, material, element, 0, 0, c.subPass));
        ASSERT_EQ(element.draws.size(), 1u);
        const MultyShaderDynamic20::Setup& drawn = element.draws[0].dynamic;
        EXPECT_EQ(drawn.light, c.light);
        EXPECT_EQ(drawn.lmode, c.lmode);
        EXPECT_EQ(drawn.lmask, c.lmask);
        // Pairs with the allocate above, so the next row sets up a material that no longer holds
        // textures.
        material.release(false);
    }
}

TEST_F(ElementPassesTest, LitDrawsSplitReflectionsAndAddLaterLights)
{
    // Light 0 carries the point bit and light 1 carries none, so the two can be told apart as
    // LIGHT_POINT and LIGHT_DIRECT in the draws.
    element.lights = {{ELEMENT_LIGHT_POINT, true, false}, {0, false, false}};
    // An environment-mapped, blended material: the first light draws twice,
    // the second time with the reflection alone, added.
    setup("type 7\nopacity 0.5\ndiffuse rock");
    // The split below rests on these two values, so they are asserted first. Mode 3 returns as the
    // envmap of the second draw and blend mode 2 as the blending of the first.
    ASSERT_EQ(material.envMode, 3);
    ASSERT_EQ(material.blendMode, 2);
    ASSERT_TRUE(renderElementLit(*this, material, element, 0, 0, 0));
    ASSERT_EQ(element.draws.size(), 2u);
    EXPECT_EQ(element.draws[0].dynamic.envmap, ENVMAP_NO);
    EXPECT_EQ(element.draws[0].dynamic.light, LIGHT_POINT);
    EXPECT_EQ(element.draws[0].blendMode, 2);
    EXPECT_EQ(element.draws[1].dynamic.envmap, 3);
    EXPECT_EQ(element.draws[1].dynamic.ambient, AMBIENT_NO);
    EXPECT_EQ(element.draws[1].dynamic.light, LIGHT_NONE);
    EXPECT_EQ(element.draws[1].blendMode, 7);

    // The second light is added, without ambient or reflection.
    element.draws.clear();
    setup("type 6\ndiffuse rock");
    // Ordinal 1 marks a light after the first. The material is not blended, yet the draw uses mode
    // 7, because it has to add to what the first light left in the target.
    ASSERT_TRUE(renderElementLit(*this, material, element, 1, 1, 0));
    ASSERT_EQ(element.draws.size(), 1u);
    EXPECT_EQ(element.draws[0].dynamic.ambient, AMBIENT_NO);
    EXPECT_EQ(element.draws[0].dynamic.envmap, ENVMAP_NO);
    EXPECT_EQ(element.draws[0].dynamic.light, LIGHT_DIRECT);
    EXPECT_EQ(element.draws[0].blendMode, 7);
    EXPECT_EQ(element.draws[0].ordinal, 1);
}

TEST_F(ElementPassesTest, OnlyTheAmbientPassDrawsAHiddenMaterial)
{
    setup("type 6\nopacity 0");
    // The ambient colour's alpha is cleared as well as the opacity, so no visible alpha is left to
    // make a pass draw.
    material.colour(MATERIAL_COLOUR_AMBIENT)[3] = 0.0f;
    EXPECT_FALSE(renderElementLit(*this, material, element, -1, -1, 0));
    EXPECT_FALSE(renderElementMaterialAmbient(*this, material, element));
    setup("type 27\nopacity 0");
    material.colour(MATERIAL_COLOUR_AMBIENT)[3] = 0.0f;
    EXPECT_FALSE(renderElementWater(*this, material, element, -1, -1));
    EXPECT_TRUE(element.draws.empty());
    // The material is still the type 27 one that the water pass has just refused, so the draw
    // comes from the ambient pass ignoring the zero alpha.
    EXPECT_TRUE(renderElementAmbient(*this, material, element));
    EXPECT_EQ(element.draws.size(), 1u);
    EXPECT_EQ(element.draws[0].dynamic.ambient, AMBIENT_BASE);
    // At details 0 the ambient pass draws nothing either.
    videoSettings.details = 0;
    EXPECT_FALSE(renderElementAmbient(*this, material, element));
    // The list was not cleared, so the one entry is the earlier draw and the count proves that
    // nothing was added.
    EXPECT_EQ(element.draws.size(), 1u);
}

// Covers both water passes with the reflection setting off, then the plain one with it on. Light
// -1 asks for the ambient part alone; light 0 adds a second draw for the light.
TEST_F(ElementPassesTest, RiverWaterWithoutReflectionTakesTheSkinAmbient)
{
    setup("type 27\ndiffuse rock");
    videoSettings.waterReflection = 0;
    // The normal set asks the light itself whether it is a point light.
    element.lights = {{ELEMENT_LIGHT_ATTENUATION, true, false}};
    EXPECT_TRUE(renderElementWaterNormal(*this, material, element, 0, 0));
    ASSERT_EQ(element.draws.size(), 2u);
    EXPECT_EQ(element.draws[1].blendMode, 7);
    EXPECT_EQ(shaderCore.waterNormal().setup().light, LIGHT_POINT);
    element.draws.clear();
    // Without a light there is one draw and the result is false. With the reflection setting at 0
    // its ambient is AMBIENT_SKIN; the call further down, with the setting at 1, gets
    // AMBIENT_BASE.
    EXPECT_FALSE(renderElementWater(*this, material, element, -1, -1));
    ASSERT_EQ(element.draws.size(), 1u);
    EXPECT_EQ(element.draws[0].water.water, WATER_RIVER);
    EXPECT_EQ(element.draws[0].water.ambient, AMBIENT_SKIN);
    videoSettings.waterReflection = 1;
    element.draws.clear();
    EXPECT_TRUE(renderElementWater(*this, material, element, 0, 0));
    ASSERT_EQ(element.draws.size(), 2u);
    EXPECT_EQ(element.draws[0].water.ambient, AMBIENT_BASE);
    // The ambient is already in the target from the first draw, so the light's draw must leave it
    // out or it would count twice.
    EXPECT_EQ(element.draws[1].water.ambient, AMBIENT_NO);
    EXPECT_EQ(element.draws[1].water.lmode, LMODE_ATTEN);
    EXPECT_EQ(element.draws[1].water.specular, SPECULAR_CONST);
    EXPECT_EQ(element.draws[1].water.light, LIGHT_DIRECT);
}

// An opaque material needs no ambient program for its depth, while one with opacity or an alpha
// test takes AMBIENT_BASE. Blend mode 14 and the alpha test mask are the same for all three.
TEST_F(ElementPassesTest, TheDepthPassWritesTheDepthOfFieldAndKeepsAlphaForBlendedSurfaces)
{
    for (const auto& [fields, ambient] : {std::pair {"type 6", AMBIENT_NO}, std::pair {"type 6\nopacity 0.5",
             AMBIENT_BASE}, std::pair {"type 6\nalphaTestKind 1", AMBIENT_BASE}}) {
        SCOPED_TRACE(fields);
        setup(std::string(fields) + "\ndiffuse rock");
        element.draws.clear();
        // The result is false although a draw is made, so it does not tell whether this pass drew.
        EXPECT_FALSE(renderElementDepth(*this, material, element, {1.0f, 5.0f, 9.0f, 0.25f}));
        ASSERT_EQ(element.draws.size(), 1u);
        EXPECT_EQ(element.draws[0].dynamic.depth, DEPTH_YES);
        EXPECT_EQ(element.draws[0].dynamic.ambient, ambient);
        EXPECT_EQ(element.draws[0].blendMode, 14);
        EXPECT_EQ(element.draws[0].alphaTestMode, ALPHA_TEST_MASK);
    }
}

// Rebuilds the projection from its separate steps and compares it with the one shadowProjection
// returns. Traced for the origin, which the light matrix takes to (4, 5): the bias gives (2.5,
// -2), the move (2.25, -2) and the scale (9, -4).
TEST(ShadowProjection, IsTheLightViewProjectionThenBiasRectangleMoveAndScale)
{
    ShadowCaster caster;
    // Unequal scales and translations make a swapped axis or a changed order of steps show up in
    // the result. Translations sit in the last row, so the matrices apply from left to right.
    caster.lightViewProjection.m = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 1, 4, 5, 6, 1};
    caster.x = 0.25f;
    caster.y = 0.5f;
    caster.w = 0.25f;
    caster.h = 0.5f;
    GfxMatrix bias;
    // Maps clip coordinates from -1..1 to texture coordinates in 0..1 and flips y, because texture
    // rows run downwards: x = 1 becomes 1 and y = 1 becomes 0.
    bias.m = {0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0.5f, 1};
    GfxMatrix move;
    // For this rectangle x moves by -0.25 and y by 0.5 - 1 + 0.5 = 0.
    move.m = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -caster.x, caster.y - 1.0f + caster.h, 0, 1};
    GfxMatrix scale;
    scale.m = {1.0f / caster.w, 0, 0, 0, 0, 1.0f / caster.h, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const GfxMatrix expected = gfxMultiply(gfxMultiply(gfxMultiply(caster.lightViewProjection, bias), move), scale);
    const GfxMatrix actual = shadowProjection(caster);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m[i], expected.m[i], 1e-5f) << i;
}

// Takes away one condition at a time: first the texture, then the details, then the scene. The
// pass returns false in every case, so the draw count is what tells them apart.
TEST_F(ElementPassesTest, AShadowIsDrawnOnlyWithDetailsASceneAndTheShadowTexture)
{
    setup("type 6\ndiffuse rock");
    const ShadowCaster caster;
    EXPECT_FALSE(renderElementShadowed(*this, material, element, caster));
    EXPECT_TRUE(element.draws.empty()) << "the shadow texture has no handler";
    // From here on the shadow texture has a handler, so the rows below depend on details and scene
    // alone.
    ASSERT_TRUE(renderTextures[20].allocate(*TextureManagerFixture::textures, 1, 0, 0, true, false));
    // The row that draws must stay last. The checks after the loop read draws[0] and the current
    // programs as that row left them, and the list would be empty after either of the others.
    for (const auto& [details, withScene, draws] :
        {std::tuple {0, true, 0u}, std::tuple {2, false, 0u}, std::tuple {2, true, 1u}}) {
        SCOPED_TRACE(std::to_string(details) + (withScene ? " scene" : " no scene"));
        videoSettings.details = details;
        scene = withScene;
        element.draws.clear();
        EXPECT_FALSE(renderElementShadowed(*this, material, element, caster));
        EXPECT_EQ(element.draws.size(), draws);
    }
    EXPECT_EQ(element.draws[0].blendMode, BLEND_MODE_ALPHA);
    EXPECT_EQ(shaderCore.currentVertexProgram(), &shaderCore.vertexProgram(17));
    EXPECT_EQ(shaderCore.currentPixelProgram(), &shaderCore.pixelProgram(16));

    element.draws.clear();
    // The caster's own pass runs under the settings of the last row. It draws with the base
    // ambient and blend mode 0, unlike the alpha blending of the receiving pass.
    EXPECT_FALSE(renderElementAmbientTextured(*this, material, element, caster));
    ASSERT_EQ(element.draws.size(), 1u);
    EXPECT_EQ(element.draws[0].dynamic.ambient, AMBIENT_BASE);
    EXPECT_EQ(element.draws[0].blendMode, 0);
}

TEST_F(ElementPassesTest, APassWithoutItsProgramsFailsTheMaterial)
{
    // SetUp has loaded the programs, so they are dropped again to make the lookup fail.
    shaderCore.releaseAll();
    setup("type 6\ndiffuse rock");
    EXPECT_FALSE(renderElementLit(*this, material, element, -1, -1, 0));
    // The type is overwritten in the material itself, so the failure outlasts this call. The log
    // line still names 6, the type it had before.
    EXPECT_EQ(material.info.type, MATERIAL_TYPE_FAILED);
    EXPECT_TRUE(logged("Failed material [6]: [AMBIENT=0][ENVMAP=0][SPEC=0][TERRAIN=0][NMAP=0]"));
    EXPECT_TRUE(element.draws.empty());
}

// The passes on a device that never loaded its programs: the fixed pipeline.
class FixedPipelineShadowPassesTest : public test::ElementPassFixture {
protected:
    // Leaves out loadShaders() on purpose; everything else matches the setup of the tests above.
    void SetUp() override
    {
        dds("rock");
        dds("procshadow1");
        ASSERT_TRUE(start());
    }
};

TEST_F(FixedPipelineShadowPassesTest, NeitherShadowPassDrawsNorFailsTheMaterialItsOwnPassesDrawWith)
{
    setup("type 6\ndiffuse rock");
    // With the shadow texture present, a missing handler cannot be the reason that the receiving
    // pass draws nothing.
    ASSERT_TRUE(renderTextures[20].allocate(*TextureManagerFixture::textures, 1, 0, 0, true, false));
    const ShadowCaster caster;
    EXPECT_FALSE(renderElementAmbientTextured(*this, material, element, caster)) << "casting";
    EXPECT_FALSE(renderElementShadowed(*this, material, element, caster)) << "receiving";
    EXPECT_TRUE(element.draws.empty());
    // The lit pass without programs turns the type into MATERIAL_TYPE_FAILED. The shadow passes
    // must not, because the fixed-function passes still draw with this same material.
    EXPECT_EQ(material.info.type, 6);
    EXPECT_EQ(material.diffuseAlpha(), 1.0f);
    EXPECT_FALSE(logged("Failed material [6]: [AMBIENT=0][ENVMAP=0][SPEC=0][TERRAIN=0][NMAP=0]"));
}

TEST_F(ElementPassesTest, TheSpecialTargetPassDrawsWithTheTargetPrograms)
{
    setup("type 6\nopacity 0.5\ndiffuse rock");
    // The opacity stays at 0.5, so it is the ambient alpha that decides here: 0 draws nothing and
    // 0.5 draws once.
    material.colour(MATERIAL_COLOUR_AMBIENT)[3] = 0.0f;
    renderElementToTarget(*this, material, element);
    EXPECT_TRUE(element.draws.empty());
    material.colour(MATERIAL_COLOUR_AMBIENT)[3] = 0.5f;
    renderElementToTarget(*this, material, element);
    ASSERT_EQ(element.draws.size(), 1u);
    EXPECT_EQ(shaderCore.currentVertexProgram(), &shaderCore.vertexProgram(2));
    EXPECT_EQ(shaderCore.currentPixelProgram(), &shaderCore.pixelProgram(2));
    // The material is half transparent, yet this pass draws it with neither blending nor alpha
    // test.
    EXPECT_EQ(element.draws[0].blendMode, 0);
    EXPECT_EQ(element.draws[0].alphaTestMode, 0);
    // The result is called at once, which relies on type 62 having a pass. The two lookups below
    // return null, so a caller has to test for that first.
    EXPECT_EQ(elementPassFor(62, 2, false)(*this, material, element, -1, -1, 0), true);
    EXPECT_EQ(elementPassFor(27, 2, true), nullptr);
    EXPECT_EQ(elementPassFor(27, 3, false), nullptr);
}

} // namespace
} // namespace kv
