// The fixed-function element passes on the null device: their stage tables
// in the cache's pending states, the texture factor, the unlit fallback of
// the lit passes, the skip rule, and the water pass's animated frames,
// blend and draws.
#include "render/pass/element/ElementPassFixture.h"
#include "render/pass/element/FixedElementPasses.h"

namespace kv {
namespace {

using namespace platform;

// Calls start() but not loadShaders(), since these passes work through texture stages instead of
// shader programs. The helpers read the cache's pending values, which are what a pass asked for.
class FixedElementPassesTest : public test::ElementPassFixture {
protected:
    void SetUp() override { ASSERT_TRUE(start()); }

    // Returns the eight values in the order of the list below: colour operation and its two
    // arguments, alpha operation and its two arguments, coordinate index, result register. The
    // expected tables are written in the same order, so the two must change together.
    std::vector<uint32_t> stage(int32_t index) const
    {
        std::vector<uint32_t> values;
        for (const CachedStageState state : {CSS_COLOROP, CSS_COLORARG1, CSS_COLORARG2, CSS_ALPHAOP, CSS_ALPHAARG1,
                 CSS_ALPHAARG2, CSS_TEXCOORDINDEX, CSS_RESULTARG})
            values.push_back(static_cast<uint32_t>(cache.pendingStageState(index, state)));
        return values;
    }
    uint32_t pending(CachedRenderState state) const { return static_cast<uint32_t>(cache.pendingRenderState(state)); }
};

constexpr uint32_t DIS = GFX_TOP_DISABLE;
constexpr uint32_t CUR = GFX_TA_CURRENT;
constexpr uint32_t TEX = GFX_TA_TEXTURE;
constexpr uint32_t DIF = GFX_TA_DIFFUSE;
constexpr uint32_t TFA = GFX_TA_TFACTOR;
constexpr uint32_t TMP = GFX_TA_TEMP;
constexpr uint32_t MOD = GFX_TOP_MODULATE;
constexpr uint32_t MOD2 = GFX_TOP_MODULATE2X;
constexpr uint32_t SEL1 = GFX_TOP_SELECTARG1;
constexpr uint32_t ADD = GFX_TOP_ADD;

// Runs five passes on one lightmapped material and compares their stages with a table, row by row
// from stage 0.
TEST_F(FixedElementPassesTest, EachPassWritesItsStageTable)
{
    using Stages = std::vector<std::vector<uint32_t>>;
    // A disabled colour operation ends the chain, so this row closes each table. Without it, a
    // stage left over from an earlier pass could still take part in the blending.
    const std::vector<uint32_t> disabled {DIS, CUR, CUR, DIS, CUR, CUR, 0, CUR};
    struct Case {
        const char* what;
        std::function<bool()> pass;
        // Serves both as the expected result and as the draw count, 1 or 0. The light mask pass
        // writes its stages but leaves the drawing to others.
        bool drawn;
        Stages stages;
    };
    // In the lightmapped lit table, stage 0 keeps texture times factor in the temporary register,
    // stage 1 adds lightmap and light, and stage 2 multiplies both and doubles. With a factor of
    // 1, a texture of 0.5 and 0.25 each for lightmap and light, that is 0.5 * (0.25 + 0.25) * 2 =
    // 0.5. The light mask table differs only in stage 0, which takes coordinate set 1.
    const std::vector<Case> cases = {
        {"diffuse", [this] { return renderElementFixedDiffuse(*this, material, element); }, true,
            {{MOD2, TEX, TFA, MOD, TEX, TFA, 0, CUR}, disabled}},
        {"lightmapped", [this] { return renderElementFixedLightmapped(*this, material, element); }, true,
            {{MOD, TEX, TFA, MOD, TEX, TFA, 0, CUR}, {MOD2, TEX, CUR, SEL1, CUR, CUR, 1, CUR}, disabled}},
        {"diffuse lit", [this] { return renderElementFixedDiffuseLit(*this, material, element, 0); }, true,
            {{MOD2, TEX, DIF, MOD, TEX, DIF, 0, CUR}, disabled}},
        {"lightmapped lit", [this] { return renderElementFixedLightmappedLit(*this, material, element, 0); }, true,
            {{MOD, TEX, TFA, MOD, TEX, TFA, 0, TMP}, {ADD, TEX, DIF, SEL1, TMP, CUR, 1, CUR},
                {MOD2, CUR, TMP, DIS, CUR, CUR, 0, CUR}, disabled}},
        {"light mask", [this] { return renderElementFixedLightMask(*this, material, element); }, false,
            {{MOD, TEX, TFA, MOD, TEX, TFA, 1, TMP}, {ADD, TEX, DIF, SEL1, TMP, CUR, 1, CUR},
                {MOD2, CUR, TMP, DIS, CUR, CUR, 0, CUR}, disabled}},
    };
    setup("type 9\ndiffuse rock\nlightmap light");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, a stage that a pass forgot to write could pass the check with the values
        // of the case before it.
        cache.applyDefaults(false);
        element.draws.clear();
        EXPECT_EQ(c.pass(), c.drawn);
        EXPECT_EQ(element.draws.size(), c.drawn ? 1u : 0u);
        for (size_t index = 0; index < c.stages.size(); ++index)
            EXPECT_EQ(stage(static_cast<int32_t>(index)), c.stages[index]) << "stage " << index;
        EXPECT_EQ(pending(CRS_FILLMODE), static_cast<uint32_t>(GFX_FILL_SOLID));
    }
}

TEST_F(FixedElementPassesTest, TheTextureFactorLimitsItsAlphaToZeroAndOne)
{
    struct Case {
        float alpha;
        uint32_t expected;
    };
    // The colour bytes match half the colour, cut to a whole number: 0.5 * 0.5 * 255 = 63.75 gives
    // 0x3F. The pass's doubling stage operation makes up for the half. Alpha is not halved, so 0.5
    // gives 0x7F. Without the limit, 1.7 * 255 = 433 would not fit its byte.
    for (const Case& c : {Case {1.7f, 0xFF3F1F0Fu}, Case {0.5f, 0x7F3F1F0Fu}, Case {-0.5f, 0x003F1F0Fu}}) {
        SCOPED_TRACE(c.alpha);
        setup("type 3");
        material.colour(MATERIAL_COLOUR_AMBIENT) = {0.5f, 0.25f, 0.125f, c.alpha};
        ASSERT_TRUE(renderElementFixedDiffuse(*this, material, element));
        EXPECT_EQ(pending(CRS_TEXTUREFACTOR), c.expected);
    }
    EXPECT_EQ(fixedAlphaByte(-3.0f), 0u);
}

TEST_F(FixedElementPassesTest, ALitPassWithoutLightsIsItsUnlitCounterpart)
{
    setup("type 6\ndiffuse rock");
    material.colour(MATERIAL_COLOUR_AMBIENT) = {0.5f, 0.5f, 0.5f, 0.75f};
    // Resets the cache, runs one pass and flattens every render state and the first three stages
    // into one list, so that two passes can be compared whole.
    const auto pendingAfter = [this](const std::function<bool()>& pass) {
        cache.applyDefaults(false);
        EXPECT_TRUE(pass());
        std::vector<int32_t> states;
        for (int32_t state = 0; state < CACHED_RENDER_STATE_COUNT; ++state)
            states.push_back(cache.pendingRenderState(static_cast<CachedRenderState>(state)));
        for (int32_t index = 0; index < 3; ++index)
            for (const uint32_t value : stage(index))
                states.push_back(static_cast<int32_t>(value));
        return states;
    };
    // The order in which the two arguments are evaluated is not fixed. Each run starts from the
    // defaults, so either order gives the same lists.
    EXPECT_EQ(pendingAfter([this] { return renderElementFixedDiffuseLit(*this, material, element, -1); }),
        pendingAfter([this] { return renderElementFixedDiffuse(*this, material, element); }));
    // The fallback asks the element for selector 0 with lighting off, not for selector -1, which
    // FakeElement would refuse. Both passes make this request, so the check holds whichever ran
    // last.
    EXPECT_EQ(element.fixedSetups.back(), (std::pair<int32_t, bool> {0, true}));
}

TEST_F(FixedElementPassesTest, HiddenMaterialsAndSwitchedOffOverlaysDrawNothing)
{
    setup("type 3\nopacity 0");
    material.colour(MATERIAL_COLOUR_AMBIENT)[3] = 0.0f;
    EXPECT_FALSE(renderElementFixedDiffuse(*this, material, element));
    setup("type 6\nalphaTest 1");
    // The switch stops this alpha-tested material both with a light and without one, so the unlit
    // fallback is no way round it.
    water.disableOverlayRender = true;
    EXPECT_FALSE(renderElementFixedDiffuseLit(*this, material, element, 0));
    EXPECT_FALSE(renderElementFixedDiffuseLit(*this, material, element, -1));
    water.disableOverlayRender = false;
    EXPECT_TRUE(renderElementFixedDiffuseLit(*this, material, element, 0));
    // The list is never cleared in this test, so a count of 1 also shows that the refused calls
    // above drew nothing.
    EXPECT_EQ(element.draws.size(), 1u);
    // Some types have no fixed pass and yield null, while 13 and 27 map to the functions named
    // below.
    EXPECT_EQ(fixedElementPassFor(16), nullptr);
    EXPECT_EQ(fixedElementPassFor(33), nullptr);
    EXPECT_EQ(fixedElementPassFor(13), renderElementFixedDiffuseLit);
    EXPECT_EQ(fixedElementPassFor(27), renderElementFixedDiffuseMulti);
}

// Adds the water frames and an allocated river material. Its SetUp replaces the inherited one, so
// it has to call start() itself.
class FixedWaterPassTest : public FixedElementPassesTest {
protected:
    void SetUp() override
    {
        // Creates the frames 0000 to 0007, and does so before start() opens the texture manager.
        for (int32_t frame = 0; frame < 8; ++frame)
            dds(frameName("water_ls_x", frame));
        dds("sea");
        ASSERT_TRUE(start());
        setup("type 27\ndiffuse sea");
        ASSERT_TRUE(material.allocate(*TextureManagerFixture::textures, MaterialVideo::of(videoSettings)));
        material.colour(MATERIAL_COLOUR_AMBIENT) = {1.0f, 1.0f, 1.0f, 1.0f};
    }
    // The frame bound to each of the first three stages.
    std::vector<std::string> boundFrames() const
    {
        // A stage without a bound handler keeps an empty name. When a stage is bound more than
        // once the last bind wins, so clear binds before a call to see that call alone.
        std::vector<std::string> names(3);
        for (const Bind& bind : binds)
            if (bind.stage >= 0 && bind.stage < 3 && bind.handler)
                names[static_cast<size_t>(bind.stage)] = bind.handler->name();
        return names;
    }
};

// The layers show neighbouring frames, and the first moves on with real: at 0.0 they show 0, 1 and
// 2, at 1.0 they show 4, 5 and 6.
TEST_F(FixedWaterPassTest, ThreeLayersTakeFramesOfTheAnimationByTheRealClock)
{
    EXPECT_FALSE(renderElementFixedDiffuseMulti(*this, material, element, -1));
    EXPECT_EQ(boundFrames(), (std::vector<std::string> {"water_ls_x0000", "water_ls_x0001", "water_ls_x0002"}));
    binds.clear();
    real = 1.0;
    EXPECT_FALSE(renderElementFixedDiffuseMulti(*this, material, element, -1));
    EXPECT_EQ(boundFrames(), (std::vector<std::string> {"water_ls_x0004", "water_ls_x0005", "water_ls_x0006"}));
    // The layers scroll by the world clock.
    world = 10.0;
    EXPECT_FALSE(renderElementFixedDiffuseMulti(*this, material, element, -1));
    const GfxMatrix& layer1 = cache.pendingTransform(CT_TEXTURE0 + 1);
    // The layer scales its coordinates by 0.75. For two-component coordinates the offset sits in
    // the third row, m[8] and m[9], and at world time 10 it is -1 and 1, so u = 0.5 becomes 0.5 *
    // 0.75 - 1 = -0.625.
    EXPECT_FLOAT_EQ(layer1.m[0], 0.75f);
    EXPECT_FLOAT_EQ(layer1.m[8], -1.0f);
    EXPECT_FLOAT_EQ(layer1.m[9], 1.0f);
    EXPECT_EQ(cache.pendingStageState(1, CSS_TEXTURETRANSFORMFLAGS), static_cast<int32_t>(GFX_TTFF_COUNT2));
}

TEST_F(FixedWaterPassTest, WithoutTheAnimationEveryLayerShowsTheDiffuseTexture)
{
    // Empties the animation's slot. The pass then has to fill all three stages from the material,
    // since a stage left unbound would show up as an empty name.
    renderTextures[RENDER_TEXTURE_WATER_FRAMES].clear();
    EXPECT_FALSE(renderElementFixedDiffuseMulti(*this, material, element, -1));
    EXPECT_EQ(boundFrames(), (std::vector<std::string> {"sea", "sea", "sea"}));
}

TEST_F(FixedWaterPassTest, TheBlendSwingsWithinItsRangeAndTheDefaultsDrawOnce)
{
    // Samples three seconds in steps of 0.05. The top byte of the texture factor must stay within
    // 102 to 153, which is 0.4 to 0.6 of 255.
    for (double time = 0.0; time < 3.0; time += 0.05) {
        real = time;
        element.draws.clear();
        EXPECT_FALSE(renderElementFixedDiffuseMulti(*this, material, element, 0));
        const uint32_t alpha = static_cast<uint32_t>(cache.pendingRenderState(CRS_TEXTUREFACTOR)) >> 24;
        EXPECT_GE(alpha, 102u) << time;
        EXPECT_LE(alpha, 153u) << time;
        EXPECT_EQ(element.draws.size(), 1u);
    }
    // A base below the amplitude gives no wrapped byte.
    water.blendBase = -0.5f;
    real = 0.0;
    EXPECT_FALSE(renderElementFixedDiffuseMulti(*this, material, element, 0));
    EXPECT_EQ(static_cast<uint32_t>(cache.pendingRenderState(CRS_TEXTUREFACTOR)) >> 24, 0u);

    struct Case {
        bool noAmbient;
        bool noLight;
        int32_t ordinal;
        size_t draws;
        int32_t lastBlend;
    };
    // The ambient draw and the light draw are switched separately, and the light draw also needs
    // an ordinal of 0 or more. With both on and ordinal 0 there are two draws, ending in blend
    // mode 8, the light's. With ambient off and ordinal -1 none is left, and the mode stays at 2.
    for (const Case& c : {Case {false, false, 0, 2, 8}, Case {true, false, 0, 1, 8}, Case {true, false, -1, 0, 2},
             Case {true, true, 0, 0, 2}}) {
        SCOPED_TRACE(std::to_string(c.noAmbient) + std::to_string(c.noLight) + std::to_string(c.ordinal));
        // Puts back the defaults, including the blend base changed above. Both switches are then
        // set explicitly, because the defaults draw once whereas clearing both gives two draws.
        water = {};
        water.disableWaterAmbient = c.noAmbient;
        water.disableWaterLightpass = c.noLight;
        element.draws.clear();
        EXPECT_FALSE(renderElementFixedDiffuseMulti(*this, material, element, c.ordinal));
        EXPECT_EQ(element.draws.size(), c.draws);
        EXPECT_EQ(shaderCore.stateBlock().blendMode(), c.lastBlend);
        // Holds for the rows without draws too: the stages are written whether or not anything is
        // drawn afterwards.
        EXPECT_EQ(cache.pendingStageState(3, CSS_COLOROP), static_cast<int32_t>(MOD2)) << "stages written";
    }
}

} // namespace
} // namespace kv
