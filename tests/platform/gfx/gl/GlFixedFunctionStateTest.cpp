// Keys of the generated fixed-function stages: what changes them, what does
// not, and how a stage without its texture is read.
#include "platform/gfx/gl/GlFixedFunctionState.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace kv::platform {
namespace {

// Holds a state store with a declaration set and no texture, from which the tests build keys after
// changing single states. The declaration is a member ahead of the store, so it is destroyed after
// the store that was given its address.
class GlFixedFunctionStateTest : public testing::Test {
protected:
    // Position, one colour and one two-float texcoord set. The tests rely on what is absent: no
    // normal, no second colour, no second set.
    GfxVertexDeclaration declaration {nullptr,
        {{0, 0, GFX_DECLTYPE_FLOAT3, 0, GFX_DECLUSAGE_POSITION, 0}, {0, 12, GFX_DECLTYPE_COLOR, 0, GFX_DECLUSAGE_COLOR, 0},
            {0, 16, GFX_DECLTYPE_FLOAT2, 0, GFX_DECLUSAGE_TEXCOORD, 0}}};
    GfxStateStore state;

    void SetUp() override { state.setDeclaration(&declaration); }

    // A failed ASSERT leaves only this helper, not the test that called it, so the test would run
    // on with the old state.
    void set(GfxRenderState which, uint32_t value)
    {
        bool changed = false;
        ASSERT_EQ(state.setRenderState(which, value, &changed), GFX_OK);
    }
    void setStage(int32_t stage, GfxTextureStageState which, uint32_t value)
    {
        bool changed = false;
        ASSERT_EQ(state.setTextureStageState(stage, which, value, &changed), GFX_OK);
    }
};

// Takes one key as a baseline, changes states, and compares keys built afresh from the same store.
TEST_F(GlFixedFunctionStateTest, VertexKeysFollowTheDeclarationAndTheLightingStates)
{
    set(GFX_RS_LIGHTING, 0);
    // The key is a value built from the state at this moment; later changes to the store do not
    // reach it.
    const GlFixedVertexKey unlit = GlFixedFunctionState::vertexKey(state);
    EXPECT_EQ(unlit.lighting, 0);
    EXPECT_EQ(unlit.hasColor0, 1);
    EXPECT_EQ(unlit.hasNormal, 0);
    EXPECT_EQ(unlit.texcoordSize[0], 2);
    EXPECT_EQ(unlit.stageTexcoord[0], 0);
    // Stage 1 reads set 1, which the vertex lacks.
    EXPECT_EQ(unlit.stageTexcoord[1], GlFixedVertexKey::NO_TEXCOORD);

    // States that cannot change an unlit stage leave its key alone.
    set(GFX_RS_SPECULARENABLE, 1);
    set(GFX_RS_NORMALIZENORMALS, 1);
    // Light 3 is enabled without being described first, and the lit key below then reports it as
    // directional.
    EXPECT_EQ(GFX_OK, state.lightEnable(3, true));
    // On stage 1 this flag leaves the key equal; the same flag on stage 0 changes it at the end of
    // the test.
    setStage(1, GFX_TSS_TEXTURETRANSFORMFLAGS, GFX_TTFF_COUNT2);
    EXPECT_TRUE(glKeyEqual(GlFixedFunctionState::vertexKey(state), unlit));

    set(GFX_RS_LIGHTING, 1);
    // The specular and light states set while lighting was off are still in the store, and they
    // enter the key now.
    const GlFixedVertexKey lit = GlFixedFunctionState::vertexKey(state);
    EXPECT_FALSE(glKeyEqual(lit, unlit));
    EXPECT_EQ(lit.lights[3], FIXED_LIGHT_DIRECTIONAL);
    EXPECT_EQ(lit.specular, 1);
    // With colour vertex on, the diffuse source names the vertex's colour;
    // the specular source names a second colour the vertex lacks.
    EXPECT_EQ(lit.diffuseSource, FIXED_SOURCE_DIFFUSE);
    EXPECT_EQ(lit.specularSource, FIXED_SOURCE_MATERIAL);
    set(GFX_RS_COLORVERTEX, 0);
    // Without colour vertex the diffuse source falls back to the material, though the vertex still
    // has a colour.
    EXPECT_EQ(GlFixedFunctionState::vertexKey(state).diffuseSource, FIXED_SOURCE_MATERIAL);

    setStage(0, GFX_TSS_TEXTURETRANSFORMFLAGS, GFX_TTFF_COUNT2);
    EXPECT_EQ(GlFixedFunctionState::vertexKey(state).stageTransform[0], 2);
    // Hashes may collide in general, so this holds for these two keys and is no rule for all
    // unequal ones; glKeyEqual decides equality.
    EXPECT_NE(glKeyHash(GlFixedFunctionState::vertexKey(state)), glKeyHash(lit));
}

// Fog, the alpha test and user clip planes are in the keys exactly when
// they can change a pixel, so a stage without them carries none of their code.
TEST_F(GlFixedFunctionStateTest, KeysCarryTheEpilogueOnlyWhileItCanChangeAPixel)
{
    // Keys of the default state, the baseline that the rows must match once their own two fields
    // are cleared.
    const GlFixedVertexKey plainVertex = GlFixedFunctionState::vertexKey(state);
    const GlFixedPixelKey plainPixel = GlFixedFunctionState::pixelKey(state);
    EXPECT_EQ(plainVertex.clipPlanes, 0);
    EXPECT_EQ(plainPixel.epilogue, 0);

    // Each row lists the states to set and the two key fields they should give. Enabling a feature
    // is not enough: fog also needs a table mode, and the alpha test a comparison that can reject
    // something. Of the clip plane bits only bit 0 counts, so 0x3F gives 1 and 0x3E gives 0.
    const struct {
        const char* what;
        std::vector<std::pair<GfxRenderState, uint32_t>> states;
        uint8_t clipPlanes;
        uint8_t epilogue;
    } cases[] = {
        {"fog without a table mode", {{GFX_RS_FOGENABLE, 1}, {GFX_RS_FOGTABLEMODE, GFX_FOG_NONE}}, 0, 0},
        {"linear fog", {{GFX_RS_FOGENABLE, 1}, {GFX_RS_FOGTABLEMODE, GFX_FOG_LINEAR}}, 0, FIXED_EPILOGUE_FOG},
        {"a fog mode while fog is off", {{GFX_RS_FOGENABLE, 0}, {GFX_RS_FOGTABLEMODE, GFX_FOG_EXP}}, 0, 0},
        {"an alpha test that keeps all", {{GFX_RS_ALPHATESTENABLE, 1}, {GFX_RS_ALPHAFUNC, GFX_CMP_ALWAYS}}, 0, 0},
        {"an alpha test", {{GFX_RS_ALPHATESTENABLE, 1}, {GFX_RS_ALPHAFUNC, GFX_CMP_GREATER}}, 0,
            FIXED_EPILOGUE_ALPHA_TEST},
        {"a comparison while the test is off", {{GFX_RS_ALPHATESTENABLE, 0}, {GFX_RS_ALPHAFUNC, GFX_CMP_NEVER}}, 0, 0},
        {"fog and an alpha test",
            {{GFX_RS_FOGENABLE, 1}, {GFX_RS_FOGTABLEMODE, GFX_FOG_EXP2}, {GFX_RS_ALPHATESTENABLE, 1},
                {GFX_RS_ALPHAFUNC, GFX_CMP_NEVER}},
            0, FIXED_EPILOGUE_FOG | FIXED_EPILOGUE_ALPHA_TEST},
        {"plane 0 on", {{GFX_RS_CLIPPLANEENABLE, 1u}}, 1, 0},
        {"plane 0 among others", {{GFX_RS_CLIPPLANEENABLE, 0x3Fu}}, 1, 0},
        {"only planes the pipeline lacks", {{GFX_RS_CLIPPLANEENABLE, 0x3Eu}}, 0, 0},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        // The store lives through all rows, so the enables of the row before are switched off
        // first. Its fog mode and comparison stay behind, which the keys must ignore while the
        // enable is off.
        for (const GfxRenderState off : {GFX_RS_FOGENABLE, GFX_RS_ALPHATESTENABLE, GFX_RS_CLIPPLANEENABLE}) {
            set(off, 0);
        }
        for (const auto& [which, value] : testCase.states) {
            set(which, value);
        }
        // Copies that can be changed, since the two fields under test are cleared below before the
        // rest is compared.
        GlFixedVertexKey vertex = GlFixedFunctionState::vertexKey(state);
        GlFixedPixelKey pixel = GlFixedFunctionState::pixelKey(state);
        EXPECT_EQ(vertex.clipPlanes, testCase.clipPlanes);
        EXPECT_EQ(pixel.epilogue, testCase.epilogue);
        // Nothing else of the keys moves.
        vertex.clipPlanes = 0;
        pixel.epilogue = 0;
        EXPECT_TRUE(glKeyEqual(vertex, plainVertex));
        EXPECT_TRUE(glKeyEqual(pixel, plainPixel));
    }
}

// A colour operation with its arguments for stage 0, where no texture is bound.
struct MissingTextureCase {
    const char* what;
    uint32_t op;
    uint32_t arg1;
    uint32_t arg2;
    uint8_t keptOp; // the operation the key holds without a texture
};

// If the operation reads the missing texture through an argument it uses, the key holds SELECTARG1
// of CURRENT in its place. SELECTARG2 with the texture only in the first argument never reads it,
// so that row keeps its operation, as does the row with no texture argument.
TEST_F(GlFixedFunctionStateTest, StagesThatReadAMissingTexturePassCurrentOn)
{
    const MissingTextureCase cases[] = {
        {"modulate by the texture", GFX_TOP_MODULATE, GFX_TA_TEXTURE, GFX_TA_DIFFUSE, GFX_TOP_SELECTARG1},
        {"the texture as the second argument", GFX_TOP_ADD, GFX_TA_DIFFUSE, GFX_TA_TEXTURE, GFX_TOP_SELECTARG1},
        {"a complemented texture", GFX_TOP_MODULATE, GFX_TA_TEXTURE | GFX_TA_COMPLEMENT, GFX_TA_DIFFUSE,
            GFX_TOP_SELECTARG1},
        {"select the other argument", GFX_TOP_SELECTARG2, GFX_TA_TEXTURE, GFX_TA_DIFFUSE, GFX_TOP_SELECTARG2},
        {"no texture argument", GFX_TOP_MODULATE, GFX_TA_TFACTOR, GFX_TA_DIFFUSE, GFX_TOP_MODULATE},
    };
    for (const MissingTextureCase& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        // Operation and both arguments are set in each pass, so nothing of the row before remains
        // in them.
        setStage(0, GFX_TSS_COLOROP, testCase.op);
        setStage(0, GFX_TSS_COLORARG1, testCase.arg1);
        setStage(0, GFX_TSS_COLORARG2, testCase.arg2);
        const GlFixedPixelKey key = GlFixedFunctionState::pixelKey(state);
        EXPECT_EQ(key.stages[0].colorOp, testCase.keptOp);
        EXPECT_EQ(key.stages[0].texture, FIXED_TEXTURE_NONE);
        // The first argument is replaced only together with the operation, so rows that keep
        // theirs are not held to CURRENT.
        if (testCase.keptOp != testCase.op) {
            EXPECT_EQ(key.stages[0].colorArg1, GFX_TA_CURRENT);
        }
        // The default alpha operation selects the texture: it passes on too.
        EXPECT_EQ(key.stages[0].alphaOp, GFX_TOP_SELECTARG1);
        // The rows do not touch the alpha states, so this result has to be the same in each pass.
        EXPECT_EQ(key.stages[0].alphaArg1, GFX_TA_CURRENT);
        EXPECT_EQ(key.stages[1].colorOp, 0); // the chain ends at the first disabled stage
    }
}

} // namespace
} // namespace kv::platform
