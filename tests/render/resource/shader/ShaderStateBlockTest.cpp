// The shader state block's modes turned into the state cache's render states.
#include "render/device/VideoFixture.h"
#include "render/device/mesh/DXStreamDeclarations.h"
#include "render/device/mesh/MeshBufferDevice.h"
#include "render/resource/shader/ShaderStateBlock.h"
#include "render/device/state/DeviceStateCache.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace kv {
namespace {

using namespace platform;

class ShaderStateBlockTest : public testing::Test {
protected:
    // Gives the cache a device and known default states, then empties the call log so that the
    // device calls made by this preparation aren't counted by a test.
    void SetUp() override
    {
        cache.reset(null.device, false);
        cache.applyDefaults(false);
        null.calls().clear();
    }
    // Reads the value held by the cache, not one sent to the device, so the tests need no draw.
    // The result is signed, hence the casts on the unsigned constants it is compared with.
    int32_t pending(CachedRenderState state) const { return cache.pendingRenderState(state); }
    // The render states one apply changes in the cache.
    int32_t applyCountingChanges()
    {
        // The whole cache is copied before the apply and compared state by state afterwards. A
        // state that is written again with the value it already had doesn't count as a change.
        const DeviceStateCache before = cache;
        block.apply(cache, references);
        int32_t changed = 0;
        for (int32_t state = 0; state < CACHED_RENDER_STATE_COUNT; ++state) {
            const auto s = static_cast<CachedRenderState>(state);
            changed += before.pendingRenderState(s) != cache.pendingRenderState(s) ? 1 : 0;
        }
        return changed;
    }

    // The order of these members matters: they are constructed from top to bottom, and the cache
    // is built from the declarations, which have to exist by then.
    test::MeshBufferDevice null;
    DXStreamDeclarations declarations;
    DeviceStateCache cache{declarations};
    ShaderStateBlock block;
    AlphaReferences references;
};

TEST_F(ShaderStateBlockTest, BlendModesSetTheirRow)
{
    // Some rows differ in one column only: modes 2 and 3 share their factors but not the depth
    // write, and modes 0 and 14 share theirs while only 14 turns blending on. All rows run through
    // one block and cache, so each must also undo what the row before it left.
    const struct {
        int32_t mode;
        uint32_t zWrite, blend, source, destination;
    } rows[] = {
        {0, 1, 0, GFX_BLEND_ONE, GFX_BLEND_ZERO},
        {2, 0, 1, GFX_BLEND_SRCALPHA, GFX_BLEND_INVSRCALPHA},
        {3, 1, 1, GFX_BLEND_SRCALPHA, GFX_BLEND_INVSRCALPHA},
        {7, 0, 1, GFX_BLEND_SRCALPHA, GFX_BLEND_ONE},
        {8, 0, 1, GFX_BLEND_ONE, GFX_BLEND_ONE},
        {10, 0, 1, GFX_BLEND_SRCALPHA, GFX_BLEND_INVDESTCOLOR},
        {12, 1, 1, GFX_BLEND_INVSRCALPHA, GFX_BLEND_SRCALPHA},
        {14, 1, 1, GFX_BLEND_ONE, GFX_BLEND_ZERO},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.mode);
        // Switched on before each mode, so that the zero expected below must come from the apply
        // and can't be a value left over from earlier.
        cache.setRenderState(CRS_SEPARATEALPHABLENDENABLE, 1);
        block.setBlend(row.mode);
        block.apply(cache, references);
        EXPECT_EQ(pending(CRS_ZWRITEENABLE), static_cast<int32_t>(row.zWrite));
        EXPECT_EQ(pending(CRS_ALPHABLENDENABLE), static_cast<int32_t>(row.blend));
        EXPECT_EQ(pending(CRS_SRCBLEND), static_cast<int32_t>(row.source));
        EXPECT_EQ(pending(CRS_DESTBLEND), static_cast<int32_t>(row.destination));
        EXPECT_EQ(pending(CRS_BLENDOP), static_cast<int32_t>(GFX_BLENDOP_ADD));
        EXPECT_EQ(pending(CRS_SEPARATEALPHABLENDENABLE), 0);
        EXPECT_TRUE(block.blendApplied());
    }
}

TEST_F(ShaderStateBlockTest, BlendModeSixAndModesPastTheTableKeepThePreviousDraws)
{
    // Mode 8 leaves blending on and depth writes off. If an ignored mode fell back to the opaque
    // row, both would change and the count below wouldn't be zero.
    block.setBlend(8);
    block.apply(cache, references);
    for (const int32_t mode : {6, 15, -1}) {
        block.setBlend(mode);
        EXPECT_EQ(applyCountingChanges(), 0) << mode;
        // A mode that changes no state still counts as applied, so it isn't left pending for the
        // next apply.
        EXPECT_TRUE(block.blendApplied());
    }
}

TEST_F(ShaderStateBlockTest, AnEqualModeChangesNothing)
{
    block.setBlend(2);
    // Setting a different mode marks the blend as not applied, and the apply clears that mark.
    // Setting mode 2 a second time must not raise it again, or equal modes would cost work at each
    // draw.
    EXPECT_FALSE(block.blendApplied());
    block.apply(cache, references);
    block.setBlend(2);
    EXPECT_TRUE(block.blendApplied());
}

TEST_F(ShaderStateBlockTest, ASmoothAlphaTestBlendsAnOpaqueModeAtEveryApply)
{
    block.setAlphaTest(ALPHA_TEST_SMOOTH);
    block.setBlend(0);
    // The mode isn't set again inside the loop, so the second and third rounds pass only if the
    // block itself sends the blend states anew.
    for (int32_t apply = 0; apply < 3; ++apply) {
        // A pass between draws switches blending off behind the block's back.
        cache.setRenderState(CRS_ALPHABLENDENABLE, 0);
        block.apply(cache, references);
        EXPECT_EQ(pending(CRS_ALPHABLENDENABLE), 1) << apply;
        EXPECT_EQ(pending(CRS_SRCBLEND), static_cast<int32_t>(GFX_BLEND_SRCALPHA));
        // The blend stays marked as not applied on purpose: that makes the next apply write the
        // states again, after something else has changed them in the cache.
        EXPECT_FALSE(block.blendApplied());
    }
    // The reference of 1 with a greater-or-equal test drops pixels whose alpha is zero and lets
    // the partly transparent ones through to be blended.
    EXPECT_EQ(pending(CRS_ALPHAREF), 1);
    EXPECT_EQ(pending(CRS_ALPHAFUNC), static_cast<int32_t>(GFX_CMP_GREATEREQUAL));
}

TEST_F(ShaderStateBlockTest, AlphaReferencesComeFromTheSettingsTruncated)
{
    // Both values lie just below a whole number, so truncation and rounding give different
    // results: 254.9 must become 254 and not 255, and 99.99 must become 99 and not 100.
    const IniConfig settings = test::iniFrom("[render]\nalpha_mask = 254.9\nalpha_sharp = 99.99\n");
    references = readAlphaReferences(settings);
    block.setAlphaTest(ALPHA_TEST_MASK);
    block.apply(cache, references);
    EXPECT_EQ(pending(CRS_ALPHAREF), 254);
    // The mask compares the other way round from the smooth test: pixels with an alpha up to the
    // reference pass.
    EXPECT_EQ(pending(CRS_ALPHAFUNC), static_cast<int32_t>(GFX_CMP_LESSEQUAL));
    block.setAlphaTest(ALPHA_TEST_SHARP);
    block.apply(cache, references);
    EXPECT_EQ(pending(CRS_ALPHAREF), 99);
    EXPECT_EQ(readAlphaReferences(IniConfig {}).smooth, 1.0f);
}

TEST_F(ShaderStateBlockTest, FogIsBlackForAdditiveAndPremultipliedBlending)
{
    // The colour covers three conversions to a byte: 1.0 gives FF, 0.5 gives 127.5, which is cut
    // to 7F, and 2.0 is clamped to FF. Together they make 0xFF7FFF.
    block.setFog(FOG_MODE_LINEAR, 10.0f, 50.0f, {1.0f, 0.5f, 2.0f});
    // The fog is set once, before the loop, so its colour has to be chosen again whenever the
    // blend mode changes. Going from 2 to 4 turns it black, and going from 8 to 9 must bring the
    // stored colour back.
    for (const auto& [mode, colour] :
        {std::pair {0, 0xFF7FFFu}, {2, 0xFF7FFFu}, {4, 0u}, {7, 0u}, {8, 0u}, {9, 0xFF7FFFu}}) {
        block.setBlend(mode);
        block.apply(cache, references);
        EXPECT_EQ(static_cast<uint32_t>(pending(CRS_FOGCOLOR)), colour) << mode;
    }
    // The start and end distances travel through the integer state as the bits of a float, so they
    // are converted back before being compared.
    EXPECT_EQ(gfxStateFloat(static_cast<uint32_t>(pending(CRS_FOGSTART))), 10.0f);
    EXPECT_EQ(gfxStateFloat(static_cast<uint32_t>(pending(CRS_FOGEND))), 50.0f);
    EXPECT_EQ(pending(CRS_FOGTABLEMODE), static_cast<int32_t>(GFX_FOG_LINEAR));
    // The first number means the start distance in linear mode and the density here, so 0.25 is
    // expected in CRS_FOGDENSITY.
    block.setFog(FOG_MODE_EXPONENTIAL_SQUARED, 0.25f, 0.0f, {0.0f, 0.0f, 0.0f});
    block.apply(cache, references);
    EXPECT_EQ(gfxStateFloat(static_cast<uint32_t>(pending(CRS_FOGDENSITY))), 0.25f);
    EXPECT_EQ(pending(CRS_FOGTABLEMODE), static_cast<int32_t>(GFX_FOG_EXP2));
}

TEST_F(ShaderStateBlockTest, CullAndDepthModesAndStageTextures)
{
    block.setCull(CULL_MODE_CLOCKWISE);
    block.setZFunc(3);
    std::unique_ptr<GfxTexture> texture;
    ASSERT_EQ(null.device->createTexture(4, 4, 1, 0, GFX_FORMAT_A8R8G8B8, GFX_POOL_MANAGED, &texture), GFX_OK);
    block.setTexture(2, texture.get());
    null.calls().clear();
    block.apply(cache, references);
    EXPECT_EQ(pending(CRS_CULLMODE), static_cast<int32_t>(GFX_CULL_CW));
    EXPECT_EQ(pending(CRS_ZFUNC), static_cast<int32_t>(GFX_CMP_GREATER));
    EXPECT_EQ(null.calls().count("setTexture"), 1);
    EXPECT_EQ(null.device->texture(2), texture.get());
    block.apply(cache, references);
    EXPECT_EQ(null.calls().count("setTexture"), 1);
    // After a reset the block no longer knows what is bound, so the same texture goes to the
    // device again and the count rises to 2, though the device still holds it.
    block.reset();
    block.setTexture(2, texture.get());
    block.apply(cache, references);
    EXPECT_EQ(null.calls().count("setTexture"), 2);
}

// An apply looks at the stages only when some set texture is not bound yet:
// whichever stage changed between two applies is bound at the second, and
// one left pending by an apply without a device is bound at the next.
TEST_F(ShaderStateBlockTest, AStageTextureChangedBetweenAppliesIsBound)
{
    std::unique_ptr<GfxTexture> first;
    std::unique_ptr<GfxTexture> second;
    ASSERT_EQ(null.device->createTexture(4, 4, 1, 0, GFX_FORMAT_A8R8G8B8, GFX_POOL_MANAGED, &first), GFX_OK);
    ASSERT_EQ(null.device->createTexture(4, 4, 1, 0, GFX_FORMAT_A8R8G8B8, GFX_POOL_MANAGED, &second), GFX_OK);
    // This cache is never reset with a device, so an apply on it can bind nothing and must leave
    // the block's textures pending.
    DeviceStateCache idle{declarations};
    // The steps share one block and one cache, so their order is part of the test: "the same
    // texture again" relies on the first step, and "changed and changed back" on the texture the
    // step before it put on stage 3. The expected stages are listed in rising order, because stage
    // 15 is set before stage 3 and still bound after it.
    const struct {
        const char* what;
        std::vector<std::pair<int32_t, GfxTexture*>> sets;
        bool resetFirst;
        bool withoutDevice; // applied on a cache without a device first
        std::vector<double> bound; // the stages setTexture reaches, in order
    } steps[] = {
        {"the first stage", {{0, first.get()}}, false, false, {0}},
        {"nothing changed", {}, false, false, {}},
        {"the same texture again", {{0, first.get()}}, false, false, {}},
        {"the last stage and another", {{15, second.get()}, {3, first.get()}}, false, false, {3, 15}},
        {"changed and changed back", {{3, second.get()}, {3, first.get()}}, false, false, {3}},
        {"applied without a device first", {{7, second.get()}}, false, true, {7}},
        {"after a reset, the same texture", {{0, first.get()}}, true, false, {0}},
        {"after a reset, no texture", {{5, nullptr}}, true, false, {5}},
        {"an invalid stage", {{16, first.get()}, {-1, first.get()}}, false, false, {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // The reset has to come before the textures are set, or it would discard the ones this
        // step is about.
        if (step.resetFirst)
            block.reset();
        for (const auto& [stage, texture] : step.sets)
            block.setTexture(stage, texture);
        if (step.withoutDevice)
            block.apply(idle, references);
        // Cleared after the apply on the idle cache, so the list below holds just the calls of the
        // apply on the real one.
        null.calls().clear();
        block.apply(cache, references);
        std::vector<double> bound;
        for (const GfxCall& call : null.calls().calls()) {
            if (call.name == "setTexture")
                bound.push_back(call.args[0]);
        }
        EXPECT_EQ(bound, step.bound);
        // The device (of 8 stages) holds the last texture set on each.
        std::map<int32_t, GfxTexture*> last;
        for (const auto& [stage, texture] : step.sets)
            last[stage] = texture;
        // Stages 15, 16 and -1 can't be read back from the device, so for them the list of
        // recorded calls above is the only check.
        for (const auto& [stage, texture] : last) {
            if (stage >= 0 && stage < 8) {
                EXPECT_EQ(null.device->texture(stage), texture) << stage;
            }
        }
    }
}

} // namespace
} // namespace kv
