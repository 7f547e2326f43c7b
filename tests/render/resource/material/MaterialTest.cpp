// A material's set-up from its stored block, its opacity and blending, its
// light-set colours, the failed material, the batching test and one pass's
// constants and modes, on the null device.
#include "core/log/Logger.h"
#include "core/resource/kinds/LightSetLibrary.h"
#include "kvmaterial/MaterialSource.h"
#include "render/resource/material/Material.h"
#include "render/device/mesh/DXStreamDeclarations.h"
#include "render/device/mesh/MeshBufferDevice.h"
#include "render/resource/shader/ShaderStateBlock.h"
#include "render/device/state/DeviceStateCache.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace kv {
namespace {

// Short texts are parsed into a stored info, a material is set up from it, and the tests compare
// the state derived from it: animation, sampler kinds, blending, colours and flags. Later tests
// change that material directly, apply a light set, compare it with a second one or run it through
// a pass target that records what it is given. A text that does not parse is reported as a test
// failure and gives null, so a caller has to check before using the result.
std::unique_ptr<MaterialInfo> infoFrom(const std::string& text)
{
    MaterialSourceResult source = parseMaterialSource(text);
    EXPECT_NE(source.info, nullptr) << source.error;
    return std::move(source.info);
}

// The fixture owns the parsed info, which therefore outlives the call to setup(). Tests call
// setup() repeatedly on one material, so their tables also check that values left by the row
// before are replaced.
class MaterialTest : public testing::Test {
protected:
    void setup(const std::string& text, const MaterialVideo& video = {})
    {
        info = infoFrom(text);
        if (info)
            material.setup(*info, video);
    }

    ScopedLogger log;
    std::unique_ptr<MaterialInfo> info;
    Material material;
};

TEST_F(MaterialTest, TheDiffuseNameMarksATextureStrip)
{
    struct Case {
        const char* diffuse;
        int32_t frames;
        float fps;
        uint8_t horizontal;
        const char* logged; // "" when nothing is
    };
    // A strip is marked by h or v, a frame count, x and a rate, so sea#h8x15 means 8 frames at 15
    // a second. With no name before the mark or no rate after it there are no frames, yet the
    // horizontal field is still 1. It is animFrames that tells whether there is a strip.
    const Case cases[] = {
        {"sea#h8x15", 8, 15.0f, 1, "Setup animated texture [sea#h8x15] HORIZONTAL for 8 frames with PFS=15"},
        {"sea#v4x10", 4, 10.0f, 0, "Setup animated texture [sea#v4x10] VERTICAL for 4 frames with PFS=10"},
        {"#h8x15", 0, 0.0f, 1, ""},
        {"sea#h8", 0, 0.0f, 1, ""},
        {"sea", 0, 0.0f, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.diffuse);
        // With the log emptied for each row, a record count of 0 proves that this set-up wrote
        // nothing; lastText() is asked for only when a record exists.
        log->clear();
        setup(std::string("diffuse ") + c.diffuse);
        EXPECT_EQ(material.animFrames, c.frames);
        EXPECT_EQ(material.animFps, c.fps);
        EXPECT_EQ(material.animHorizontal, c.horizontal);
        EXPECT_EQ(log->recordCount() > 0 ? log->lastText() : "", c.logged);
    }
}

TEST_F(MaterialTest, AnAtSignSourceBindsWithTheScreenSamplerOnlyAt1280By1024)
{
    MaterialVideo video;
    video.width = 1280;
    video.height = 1024;
    setup("diffuse @screen\nlightmap plain", video);
    // Only the slot whose source starts with the at sign changes kind. The others checked here
    // keep their slot number as kind, 1 and 5.
    EXPECT_EQ(material.samplerKinds[0], Material::SAMPLER_KIND_SCREEN);
    EXPECT_EQ(material.samplerKinds[1], 1);
    EXPECT_EQ(material.samplerKinds[5], 5);
    // Only the height changes, which is enough to send slot 0 back to its ordinary kind.
    video.height = 960;
    setup("diffuse @screen", video);
    EXPECT_EQ(material.samplerKinds[0], 0);
}

TEST_F(MaterialTest, OpacityAndBlendKindChooseTheBlendMode)
{
    struct Case {
        const char* fields;
        int32_t blendMode;
        int32_t alphaTestMode;
        int32_t opaqueList;
        int32_t layer;
        const char* what;
    };
    // Rows with several fields show which one wins. Alpha testing at opacity 0.25 gives mode 3 and
    // stays in the opaque list, where plain translucency gives mode 2 and leaves it. Blend kind 2
    // sets alpha-test mode 2 even though alpha-test kind 2 alone gives 1. The layer is the stored
    // base plus the step, so 4 becomes 5.
    const Case cases[] = {
        {"", 0, 0, 1, 0, "opaque"},
        {"opacity 0.5", 2, 2, 0, 1, "translucent: sorted one layer up"},
        {"alphaTest 1\nrenderLayer 4", 3, 2, 1, 5, "alpha tested at full opacity, one layer up"},
        {"alphaTest 1\nopacity 0.25", 3, 2, 1, 1, "alpha tested at any non-zero opacity"},
        {"blendKind 1", 7, 2, 0, 1, "blend kind 1"},
        {"blendKind 2\nalphaTestKind 2", 5, 2, 0, 1, "blend kind 2"},
        {"blendKind 9", 0, 0, 1, 0, "another blend kind changes nothing"},
        {"alphaTestKind 2", 0, 1, 1, 0, "alpha-test kind 2 gives mode 1"},
        {"alphaTestKind 7", 0, 0, 1, 0, "a kind outside 0..2 counts as 0"},
        {"alphaTestKind -3", 0, 0, 1, 0, "a negative kind counts as 0"},
        {"type 27", 2, 2, 0, 1, "water blends"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setup(c.fields);
        EXPECT_EQ(material.blendMode, c.blendMode);
        EXPECT_EQ(material.alphaTestMode, c.alphaTestMode);
        EXPECT_EQ(material.opaqueList, c.opaqueList);
        EXPECT_EQ(material.layer, c.layer);
    }
    // A stored base at the top of the range stays there, two steps up included.
    setup("alphaTest 1\nopacity 0.5\nrenderLayer 2147483647");
    // A sum that wrapped round would be far below zero and fail this bound. The margin of 2
    // accepts a limit applied either before or after the steps.
    EXPECT_GE(material.layer, std::numeric_limits<int32_t>::max() - 2);
}

TEST_F(MaterialTest, ZeroOpacityHidesAndKeepsAlphaAndBlendMode)
{
    setup("opacity 0.5");
    ASSERT_EQ(material.blendMode, 2);
    // Zero acts as a switch that hides the material. Both visibility flags go, while alpha, blend
    // mode and the alpha of the ambient colour keep the values from opacity 0.5, so nothing may
    // take alpha as proof that the material is shown.
    material.setOpacity(0.0f);
    EXPECT_FALSE(material.hasFlag(Material::FLAG_VISIBLE));
    EXPECT_FALSE(material.hasFlag(Material::FLAG_SHOWN));
    EXPECT_EQ(material.alpha, 0.5f);
    EXPECT_EQ(material.blendMode, 2);
    EXPECT_EQ(material.colour(MATERIAL_COLOUR_AMBIENT)[3], 0.5f);
    // Alpha testing keeps the blend mode it had at opacity 0 too.
    setup("alphaTest 1\nopacity 0");
    // The same text with opacity 0.25 gives mode 3. At 0 that choice is not made, and the mode is
    // 0 and not the 2 left by the set-up above.
    EXPECT_EQ(material.blendMode, 0);
}

TEST_F(MaterialTest, SetUpDerivesColoursFlagsAndWaveVectors)
{
    setup("type 7\nspecularColour 0.25 0 0\nenvironmentColour 0.5 0.5 0.5\nlightmap light\n"
          "angle1 90\nstrength1 2\nangle2 0\nstrength2 1\nscaleA 2\nscaleB 4");
    // Stored colours are doubled during set-up: specular 0.25 becomes 0.5 and environment 0.5
    // becomes 1, each with alpha 1. The ambient colour has no value in the text and gets a faint
    // 0.01.
    EXPECT_EQ(material.colour(MATERIAL_COLOUR_SPECULAR), (std::array<float, 4> {0.5f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(material.colour(MATERIAL_COLOUR_ENVIRONMENT), (std::array<float, 4> {1.0f, 1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(material.colour(MATERIAL_COLOUR_AMBIENT), (std::array<float, 4> {0.01f, 0.01f, 0.01f, 1.0f}));
    EXPECT_EQ(material.envMode, 3);
    for (const uint32_t flag : {Material::FLAG_SPECULAR, Material::FLAG_LIGHTMAP, Material::FLAG_ENVIRONMENT,
             Material::FLAG_NORMAL_MAPS, Material::FLAG_HEIGHT_MAPS, Material::FLAG_VISIBLE, Material::FLAG_SHOWN})
        EXPECT_TRUE(material.hasFlag(flag)) << flag;
    // Angles are given in degrees: 90 puts the first vector on x with nothing on y. The comparison
    // allows a small error because the sine and cosine of a converted angle are rarely exact.
    EXPECT_NEAR(material.waveVector1[0], 1.4f, 1e-5f);
    EXPECT_NEAR(material.waveVector1[1], 0.0f, 1e-5f);
    EXPECT_EQ(material.waveVector1[2], 0.5f);
    EXPECT_NEAR(material.waveVector2[1], 0.70710678f, 1e-5f);
    EXPECT_NEAR(material.waveVector2[2], 0.70710678f, 1e-5f);
    // The values match the reciprocals of the stored scales, 1/2 for scaleA and 1/4 for scaleB.
    EXPECT_EQ(material.scales, (std::array<float, 3> {0.5f, 0.5f, 0.25f}));

    // At detail level 1 a lightmapped material without an environment loses
    // its specular and normal maps.
    MaterialVideo medium;
    medium.details = 1;
    setup("type 6\nspecularColour 0.25 0 0\nlightmap light", medium);
    EXPECT_FALSE(material.hasFlag(Material::FLAG_SPECULAR));
    EXPECT_FALSE(material.hasFlag(Material::FLAG_NORMAL_MAPS));
    // The text does name a lightmap, so this flag cannot be read as a sign that the source is
    // present.
    EXPECT_FALSE(material.hasFlag(Material::FLAG_LIGHTMAP));
    EXPECT_FALSE(material.hasFlag(Material::FLAG_HEIGHT_MAPS));
}

TEST_F(MaterialTest, ALightSetGivesTheGroupsColoursDoubledAndScaled)
{
    setup("lightGroup 1\nspecularColour 0.5 0.25 0\nenvironmentColour 1 0.5 0.25");
    LightSet lights;
    // A reference, not a copy, so the black specular light set further down reaches the light set
    // too. Light group 1 reads this interior block.
    LightingBlock& group = lights.interior;
    group.global = {0.1f, 0.2f, 0.3f};
    group.main = {0.4f, 0.5f, 0.25f};
    group.ambient = {0.25f, 0.5f, 0.125f};
    group.diffuse = {0.5f, 0.25f, 0.0f};
    group.specular = {0.5f, 0.5f, 0.5f};
    group.env = {0.5f, 1.0f, 0.5f};
    // An alpha other than 1 shows that the light set replaces only the three colour parts of the
    // diffuse entry.
    material.colour(MATERIAL_COLOUR_DIFFUSE)[3] = 0.75f;
    ASSERT_TRUE(material.applyLightset(lights));
    EXPECT_EQ(material.colour(MATERIAL_COLOUR_AMBIENT), (std::array<float, 4> {0.5f, 1.0f, 0.25f, 1.0f}));
    EXPECT_EQ(material.colour(MATERIAL_COLOUR_DIFFUSE), (std::array<float, 4> {1.0f, 0.5f, 0.0f, 0.75f}));
    // Specular and environment are the light times the material's own colour times two: 0.5 * 0.5
    // * 2 gives 0.5 and 0.5 * 0.25 * 2 gives 0.25. The ambient, diffuse, main and global entries
    // take the light alone, doubled, as in 0.4 to 0.8.
    EXPECT_EQ(material.colour(MATERIAL_COLOUR_SPECULAR), (std::array<float, 4> {0.5f, 0.25f, 0.0f, 1.0f}));
    EXPECT_EQ(material.colour(MATERIAL_COLOUR_ENVIRONMENT), (std::array<float, 4> {1.0f, 1.0f, 0.25f, 1.0f}));
    EXPECT_EQ(material.colour(MATERIAL_COLOUR_MAIN), (std::array<float, 4> {0.8f, 1.0f, 0.5f, 1.0f}));
    EXPECT_NEAR(material.colour(MATERIAL_COLOUR_GLOBAL)[2], 0.6f, 1e-6f);
    EXPECT_TRUE(material.hasFlag(Material::FLAG_SPECULAR));
    // A black specular light clears the flag; a group the set lacks is refused.
    group.specular = {0.0f, 0.0f, 0.0f};
    ASSERT_TRUE(material.applyLightset(lights));
    EXPECT_FALSE(material.hasFlag(Material::FLAG_SPECULAR));
    setup("lightGroup 5");
    EXPECT_FALSE(material.applyLightset(lights));
}

TEST_F(MaterialTest, AStoredTypeOutsideTheTableMakesTheFailedMaterial)
{
    for (const int32_t type : {63, -1, 1000}) {
        SCOPED_TRACE(type);
        // Reset in every round, so that the 1 expected below must come from this set-up and not
        // from the round before.
        material.ambientMode = 0;
        setup("type " + std::to_string(type));
        EXPECT_EQ(log->lastText(), "Failed material [" + std::to_string(type)
                + "]: [AMBIENT=0][ENVMAP=0][SPEC=0][TERRAIN=0][NMAP=0]");
        EXPECT_EQ(material.info.type, MATERIAL_TYPE_FAILED);
        // The failed material is pure red with zero alpha, and its stored type and opacity are
        // overwritten along with the derived values.
        EXPECT_EQ(material.colour(MATERIAL_COLOUR_AMBIENT), (std::array<float, 4> {1.0f, 0.0f, 0.0f, 0.0f}));
        EXPECT_EQ(material.info.opacity, 0.0f);
        EXPECT_EQ(material.alpha, 0.0f);
        EXPECT_EQ(material.ambientMode, 1);
        // The three flags masked out may have either value; every other flag has to be clear.
        EXPECT_EQ(material.flags & ~(Material::FLAG_NORMAL_MAPS | Material::FLAG_HEIGHT_MAPS | Material::FLAG_MODEL),
            0u);
    }
}

TEST_F(MaterialTest, BatchingComparesModesPackedAmbientAndHandlers)
{
    Material other;
    setup("diffuse stone");
    auto otherInfo = infoFrom("diffuse marble");
    other.setup(*otherInfo, {});
    // Different names, no handlers on either: the same render state.
    EXPECT_TRUE(material.sameRenderState(other));
    // Ambient values above 1 pack alike.
    material.colour(MATERIAL_COLOUR_AMBIENT) = {1.5f, 0.0f, 0.0f, 1.7f};
    other.colour(MATERIAL_COLOUR_AMBIENT) = {1.0f, 0.0f, 0.0f, 1.0f};
    EXPECT_EQ(material.packedAmbient(), 0xFFFF0000u);
    EXPECT_TRUE(material.sameRenderState(other));
    other.colour(MATERIAL_COLOUR_AMBIENT)[3] = 0.5f;
    EXPECT_FALSE(material.sameRenderState(other));
    // The alpha is put back first, so the blend mode is the only difference left for the last
    // check.
    other.colour(MATERIAL_COLOUR_AMBIENT)[3] = 1.0f;
    other.blendMode = 7;
    EXPECT_FALSE(material.sameRenderState(other));
}

// A pass target on the real state block and state cache, recording binds.
class PassTarget final : public MaterialPassTarget {
public:
    PassTarget()
    {
        // The cache is tied to the null device and given its defaults before a test applies a
        // block to it.
        cache.reset(null.device, false);
        cache.applyDefaults(false);
    }
    ShaderStateBlock& stateBlock() override { return block; }
    DeviceStateCache& stateCache() override { return cache; }
    // Only the request is noted, with the address of the reference; the target neither owns nor
    // loads the texture.
    void bindTexture(TextureRef& texture, int32_t samplerKind, int32_t stage) override
    {
        binds.push_back({&texture, samplerKind, stage});
    }
    // A fixed time keeps anything computed from the clock the same on every run.
    double worldTime() const override { return 2.0; }
    MaterialFog fog() const override { return fogSettings; }

    struct Bind {
        TextureRef* texture;
        int32_t samplerKind;
        int32_t stage;
    };
    test::MeshBufferDevice null;
    // Has to stay above the cache, whose constructor is given this object.
    DXStreamDeclarations declarations;
    DeviceStateCache cache {declarations};
    ShaderStateBlock block;
    std::vector<Bind> binds;
    MaterialFog fogSettings {10.0f, 50.0f, {0.5f, 1.0f, 0.25f}};
};

TEST_F(MaterialTest, TheFixedFunctionPassSetsTheDeviceMaterialModesAndFog)
{
    PassTarget target;
    setup("opacity 0.5");
    material.colour(MATERIAL_COLOUR_AMBIENT) = {0.5f, 1.0f, 0.25f, 0.5f};
    material.fogFactor = 2.0f;
    // The last argument selects the fixed-function form, which this test runs without the two
    // optional pointers.
    material.applyShaderConstants(target, nullptr, nullptr, true);
    const platform::GfxMaterial fixed = material.fixedPipelineMaterial();
    // The ambient colour is halved for the device, 0.5 to 0.25, while its alpha is passed on as it
    // is.
    EXPECT_EQ(fixed.ambient.r, 0.25f);
    EXPECT_EQ(fixed.ambient.a, 0.5f);
    EXPECT_EQ(fixed.diffuse.g, 1.0f);
    EXPECT_EQ(target.block.blendMode(), 2);
    EXPECT_EQ(target.block.alphaTestMode(), 2);
    // The modes and fog reach the cache only through apply(), so it must run before each look at
    // the pending states.
    target.block.apply(target.cache, AlphaReferences {});
    EXPECT_EQ(target.cache.pendingRenderState(CRS_FOGENABLE), 1);
    // The fog colour is multiplied by the factor 2 and limited to 1: 0.5 and 1 both give FF, and
    // 0.25 gives 0.5, which is 127.5 of 255 and is cut to 7F.
    EXPECT_EQ(static_cast<uint32_t>(target.cache.pendingRenderState(CRS_FOGCOLOR)), 0xFFFF7Fu);
    // Light group 1 draws without fog; additive blending fogs to black.
    setup("lightGroup 1");
    material.applyShaderConstants(target, nullptr, nullptr, true);
    target.block.apply(target.cache, AlphaReferences {});
    // The same target had fog switched on by the pass before, so the 0 shows that it is actively
    // turned off.
    EXPECT_EQ(target.cache.pendingRenderState(CRS_FOGENABLE), 0);
    setup("blendKind 1");
    material.applyShaderConstants(target, nullptr, nullptr, true);
    target.block.apply(target.cache, AlphaReferences {});
    EXPECT_EQ(target.cache.pendingRenderState(CRS_FOGCOLOR), 0);
    // The list is never emptied, so this covers all three passes above.
    EXPECT_TRUE(target.binds.empty()) << "the fixed-function form binds nothing";
}

} // namespace
} // namespace kv
