// Binding texture references through the render core on the null device:
// the stage's pending texture in the shader core's bindings, the address
// modes and filters in the state cache, loading on first use with the
// texture cache on; and the renderer's own 26 references.
#include "render/device/DeviceFixture.h"
#include "render/device/SamplerFilters.h"
#include "render/resource/shader/ShaderCore.h"
#include "render/device/state/DeviceStateCache.h"
#include "render/pass/target/RenderTextures.h"
#include "render/resource/texture/TextureManager.h"
#include "render/resource/texture/TextureManagerFixture.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

using namespace platform;

// Runs texture references through the renderer on a null device and checks what a bind leaves
// pending, without drawing. A test starts the device, sets up a reference by name, attaches a
// handler with allocateDefault and binds it to a stage. The results are then read from two places:
// the sampler states in the state cache and the textures in the shader core's bindings. Nothing
// can be bound until start() or the same chain of calls has succeeded. Tests that start the device
// more than once release the renderer at the end of each round.
class TextureBindTest : public testing::Test, protected test::DeviceFixture {
protected:
    // The calls are chained so that a failure stops the ones after it: no allocation is tried on a
    // renderer that did not initialize. Callers assert the result.
    bool start(int32_t details)
    {
        VideoSettings settings = windowed();
        settings.details = details;
        return startAndInitialize(settings) && render.initialize() && render.allocate_device();
    }
    // Gives the pending value as a signed number, which is why the expected filters and address
    // modes are cast to int32_t.
    int32_t sampler(int32_t stage, GfxSamplerState state) const
    {
        return render.stateCache().pendingSamplerState(stage, state);
    }
    const TextureBindings& bindings() { return render.shaders().textureBindings(); }
};

// The address numbers kept in a 2D reference are indices into the device's table: 3 and 0 must
// give modes[3] for U and modes[0] for V. A cube reference given the same 3 and 0 gets wrap on all
// three axes instead.
TEST_F(TextureBindTest, AddressModesComeFromTheDevicesTableAndCubesWrap)
{
    ASSERT_TRUE(start(2));
    const AddressModes& modes = device().addressModes();
    struct Case {
        const char* name;
        int32_t kind;
        int32_t addressU;
        int32_t addressV;
        std::array<uint32_t, 3> expected; // U, V, W
    };
    // Read before any bind of this test, so the 2D rows can expect W to keep this value: binding a
    // 2D texture sets U and V alone.
    const uint32_t untouched = static_cast<uint32_t>(sampler(2, GFX_SAMP_ADDRESSW));
    const Case cases[] = {
        {"procwhitemap", TextureRef::KIND_2D, 3, 0, {modes[3], modes[0], untouched}},
        {"proc2dlightmask", TextureRef::KIND_2D, 1, 2, {modes[1], modes[2], untouched}},
        {"procnormalizercubemap", TextureRef::KIND_CUBE, 3, 0,
            {GFX_TADDRESS_WRAP, GFX_TADDRESS_WRAP, GFX_TADDRESS_WRAP}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts W back before each case. A cube bind leaves wrap there, and without this the result
        // would depend on the order of the rows.
        render.stateCache().setSamplerState(2, GFX_SAMP_ADDRESSW, untouched);
        TextureRef reference;
        reference.setup(c.name, c.kind, c.addressU, c.addressV, 0);
        ASSERT_TRUE(reference.allocateDefault(render.textures(), 0, false));
        reference.bind(render.textureBinding(), 0, 2, false);
        EXPECT_EQ(sampler(2, GFX_SAMP_ADDRESSU), static_cast<int32_t>(c.expected[0]));
        EXPECT_EQ(sampler(2, GFX_SAMP_ADDRESSV), static_cast<int32_t>(c.expected[1]));
        EXPECT_EQ(sampler(2, GFX_SAMP_ADDRESSW), static_cast<int32_t>(c.expected[2]));
        EXPECT_EQ(bindings().textures[2], reference.handler()->texture());
        EXPECT_TRUE(bindings().dirty[2]);
        reference.release(false);
    }
}

// The high quality filters need both conditions, so each of the two failing rows drops one:
// details 2 without the reference asking, and details 0 with it asking.
TEST_F(TextureBindTest, HighQualityFiltersNeedDetailsAndTheAskingReference)
{
    struct Case {
        int32_t details;
        bool highQuality;
        bool expectHigh;
    };
    for (const Case c : {Case{2, true, true}, Case{2, false, false}, Case{0, true, false}}) {
        SCOPED_TRACE(std::to_string(c.details) + (c.highQuality ? " high" : " normal"));
        ASSERT_TRUE(start(c.details));
        // Selects the row of the device's filter table and goes to bind as its second argument. It
        // is not the 2D or cube kind that setup takes.
        constexpr int32_t KIND = 3;
        const SamplerFilterPair& filters = device().samplerFilters()[KIND];
        const FilterTriple& triple = c.expectHigh ? filters.highQuality : filters.normal;
        TextureRef reference;
        reference.setup("procspecularmap", TextureRef::KIND_2D, 1, 1, 0);
        ASSERT_TRUE(reference.allocateDefault(render.textures(), 0, false));
        // A value other than the expected 0, so the border colour check below passes only if bind
        // itself writes the state.
        render.stateCache().setSamplerState(1, GFX_SAMP_BORDERCOLOR, 0xFFFFFFFF);
        reference.bind(render.textureBinding(), KIND, 1, c.highQuality);
        EXPECT_EQ(sampler(1, GFX_SAMP_MINFILTER), static_cast<int32_t>(triple.min));
        EXPECT_EQ(sampler(1, GFX_SAMP_MAGFILTER), static_cast<int32_t>(triple.mag));
        EXPECT_EQ(sampler(1, GFX_SAMP_MIPFILTER), static_cast<int32_t>(triple.mip));
        // The anisotropy limit follows the same choice as the filters: the device's maximum for
        // high quality, the configured one otherwise.
        EXPECT_EQ(sampler(1, GFX_SAMP_MAXANISOTROPY), c.expectHigh ? device().maxAnisotropy() : device().anisotropy());
        EXPECT_EQ(sampler(1, GFX_SAMP_BORDERCOLOR), 0);
        reference.release(false);
        // The next case starts again with other details, so the renderer lets go of this round's
        // resources first.
        render.release();
    }
}

TEST_F(TextureBindTest, WhatAPassDrewAndSingleLevelTexturesAreReadLinearlyWhateverTheLevel)
{
    // The texture setting: 0 linear, 1 and 2 anisotropic. A pass's target
    // (a post-processing one, the water's mirror) is read without
    // anisotropy by a plain bind and over the screen alike; so is a loaded
    // texture without mip levels.
    for (const int32_t level : {0, 1, 2}) {
        VideoSettings settings = windowed();
        settings.texture = level;
        // Set before the renderer allocates, because the loop below needs the bloom and water
        // targets to have handlers and asserts that they do.
        settings.pp_bloom = 1;
        settings.waterReflection = 1;
        ASSERT_TRUE(startAndInitialize(settings) && render.initialize() && render.allocate_device());
        struct Case {
            int32_t kind;
            std::array<GfxTextureFilterType, 3> expected; // min, mag, mip
        };
        // Kind 0 must come out linear at every level. Kind 17 keeps its none and point filters,
        // which shows that a target only loses anisotropy and is not forced to linear throughout.
        const Case cases[] = {
            {0, {GFX_TEXF_LINEAR, GFX_TEXF_LINEAR, GFX_TEXF_LINEAR}},
            {17, {GFX_TEXF_NONE, GFX_TEXF_POINT, GFX_TEXF_POINT}},
        };
        for (const int32_t target : {RenderTextures::HDR3, RenderTextures::MIRROR}) {
            TextureRef& drawn = render.renderTextures()[static_cast<size_t>(target)];
            ASSERT_NE(drawn.currentHandler(), nullptr) << target;
            for (const Case& c : cases) {
                SCOPED_TRACE("texture " + std::to_string(level) + ", target " + std::to_string(target) + ", kind "
                    + std::to_string(c.kind));
                // Both ways of binding must agree. The plain bind even asks for high quality, and
                // the target still has to be read without anisotropy.
                for (const bool overScreen : {false, true}) {
                    // Raised before each of the two binds, so the 1 expected below has to be
                    // written by that bind. Set once outside the loop, it would let the second
                    // bind pass on what the first one left.
                    render.stateCache().setSamplerState(3, GFX_SAMP_MAXANISOTROPY, 16);
                    if (overScreen)
                        drawn.bindOverScreen(render.textureBinding(), c.kind, 3);
                    else
                        drawn.bind(render.textureBinding(), c.kind, 3, true);
                    EXPECT_EQ(sampler(3, GFX_SAMP_MINFILTER), static_cast<int32_t>(c.expected[0])) << overScreen;
                    EXPECT_EQ(sampler(3, GFX_SAMP_MAGFILTER), static_cast<int32_t>(c.expected[1])) << overScreen;
                    EXPECT_EQ(sampler(3, GFX_SAMP_MIPFILTER), static_cast<int32_t>(c.expected[2])) << overScreen;
                    EXPECT_EQ(sampler(3, GFX_SAMP_MAXANISOTROPY), 1) << overScreen;
                    EXPECT_EQ(bindings().textures[3], drawn.handler()->texture());
                }
            }
        }
        // The 2D layer's items show a post-processing target the same way.
        TextureRef& screen = render.renderTextures()[RenderTextures::HDR3];
        render.bindTexture(screen, 3);
        EXPECT_EQ(sampler(3, GFX_SAMP_MINFILTER), GFX_TEXF_LINEAR);
        // A texture with mip levels is filtered as the level asks; one of a
        // single level, like a pass's target, linearly.
        struct Loaded {
            const char* name;
            bool mipmapped;
        };
        for (const Loaded loaded : {Loaded {"procspecularmap", true}, Loaded {"procwhitemap", false}}) {
            SCOPED_TRACE(loaded.name);
            TextureRef texture;
            texture.setup(loaded.name, TextureRef::KIND_2D, 1, 1, 0);
            ASSERT_TRUE(texture.allocateDefault(render.textures(), 0, false));
            ASSERT_NE(texture.handler()->texture(), nullptr);
            // Confirms that the texture really has the levels the row claims, since the filters
            // expected below are worked out from that flag.
            ASSERT_EQ(texture.handler()->texture()->levelCount() > 1, loaded.mipmapped);
            // Both conditions are needed: at level 0 even the mipmapped map is linear, and at
            // level 2 the single-level one still is.
            const bool anisotropic = level != 0 && loaded.mipmapped;
            render.bindTexture(texture, 3);
            EXPECT_EQ(sampler(3, GFX_SAMP_MINFILTER), anisotropic ? GFX_TEXF_ANISOTROPIC : GFX_TEXF_LINEAR);
            texture.bind(render.textureBinding(), 0, 3, false);
            EXPECT_EQ(sampler(3, GFX_SAMP_MINFILTER), anisotropic ? GFX_TEXF_ANISOTROPIC : GFX_TEXF_LINEAR);
            // Unlike the filter, the limit depends on the mip levels alone: a mipmapped texture
            // gets the device's anisotropy even at level 0, where its filter is linear.
            EXPECT_EQ(sampler(3, GFX_SAMP_MAXANISOTROPY), loaded.mipmapped ? device().anisotropy() : 1);
            texture.release(false);
        }
        render.release();
    }
}

// With caching on, allocateDefault attaches a handler but creates no texture. The first bind makes
// the texture, stamps the handler with the cache's time and puts the texture in the stage.
TEST_F(TextureBindTest, WithTheCacheOnATextureIsMadeAtItsFirstBindAndStamped)
{
    ASSERT_TRUE(start(2));
    TextureManager& textures = render.textures();
    ASSERT_TRUE(textures.onDemand()) << "the device's allocation loaded what was referenced";
    // Caching has to be on before the reference is allocated, and the cache's clock has to reach
    // 42.0 before the bind, because that is the time the handler is stamped with.
    textures.setCachingEnabled(true);
    (void)textures.updateCache(test::realTimeAt(42.0, 0.1));
    TextureRef reference;
    // A map nothing else references yet.
    reference.setup("procnormalizercubemap", TextureRef::KIND_CUBE, 1, 1, 0);
    ASSERT_TRUE(reference.allocateDefault(textures, 0, false));
    // Held across the bind, so the checks show that this same handler gains its texture.
    DXTextureHandler& handler = *reference.handler();
    ASSERT_EQ(handler.texture(), nullptr) << "loading waits for the first use";
    reference.bind(render.textureBinding(), 0, 0, false);
    ASSERT_NE(handler.texture(), nullptr);
    EXPECT_EQ(handler.lastUseTime(), 42.0);
    EXPECT_FALSE(handler.loadPending());
    EXPECT_EQ(bindings().textures[0], handler.texture());
    reference.release(false);
}

// allocateAndBind attaches a handler only when the reference has none, then binds. When the
// allocation fails it logs the name and leaves the stage alone.
TEST_F(TextureBindTest, AllocateAndBindAttachesOnceAndReportsAMissingTexture)
{
    ASSERT_TRUE(start(2));
    TextureRef white;
    // The capitals matter to the test: other tests here spell this name in lower case, and a
    // handler must be found for this spelling too.
    white.setup("procWhiteMap", TextureRef::KIND_2D, 1, 1, 0);
    white.allocateAndBind(render.textureBinding(), 0, 4, 0, false);
    ASSERT_NE(white.handler(), nullptr);
    EXPECT_EQ(bindings().textures[4], white.handler()->texture());
    // Cleared so that the record count below speaks for the second call alone.
    log->clear();
    white.allocateAndBind(render.textureBinding(), 0, 4, 0, false);
    EXPECT_EQ(white.handler()->referenceCount(), 1) << "attached once";
    EXPECT_EQ(log->recordCount(), 0) << "a reference with a handler is not allocated again";
    TextureRef missing;
    missing.setup("nowhere", TextureRef::KIND_2D, 1, 1, 0);
    // Aimed at stage 4, which already holds the white map, so a failed allocation that cleared or
    // replaced the stage would show.
    missing.allocateAndBind(render.textureBinding(), 0, 4, 0, false);
    EXPECT_EQ(log->lastText(), " Cannot allocate  texture [nowhere]: Not found");
    EXPECT_EQ(bindings().textures[4], white.handler()->texture()) << "the stage keeps what it had";
    white.release(false);
}

// For a reference without a name, allocateDefault reports success yet attaches no handler, and the
// bind that follows must cope with the missing handler and leave the stage unbound.
TEST_F(TextureBindTest, AReferenceThatNamesNothingBindsNothing)
{
    ASSERT_TRUE(start(2));
    // Clears what starting the renderer may have bound, since the check below needs stage 5 to be
    // empty beforehand.
    render.shaders().unbindTextures();
    RenderTextures& own = render.renderTextures();
    TextureRef& unnamed = own[RenderTextures::UNUSED_SLOT];
    EXPECT_TRUE(unnamed.allocateDefault(render.textures(), 0, false));
    unnamed.bind(render.textureBinding(), 0, 5, false);
    EXPECT_FALSE(bindings().bound[5]);
    EXPECT_EQ(unnamed.handler(), nullptr);
}

TEST_F(TextureBindTest, TheRenderersOwnReferencesFollowTheirTable)
{
    ASSERT_TRUE(start(2));
    RenderTextures& own = render.renderTextures();
    struct Case {
        int32_t index;
        const char* name;
        int32_t kind;
        // One number stands for both axes: the loop compares it with addressU and addressV.
        int32_t address;
    };
    const Case cases[] = {
        {0, "startuploading", 0, 3}, {4, "", 0, 0},          {5, "procnormalizercubemap", 1, 3},
        {8, "procwhitemap", 0, 1},   {14, "procmirror", 0, 0}, {24, "procsavescreenshot", 0, 1},
        {25, "water_ls_x", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(own[c.index].name(), c.name);
        // A reference counts as present exactly when its name is not empty, so row 4 is expected
        // to be absent.
        EXPECT_EQ(own[c.index].present(), *c.name != '\0');
        EXPECT_EQ(own[c.index].kind(), c.kind);
        EXPECT_EQ(own[c.index].addressU(), c.address);
        EXPECT_EQ(own[c.index].addressV(), c.address);
    }
    int32_t named = 0;
    for (int32_t i = 0; i < RenderTextures::COUNT; ++i)
        named += own[i].present() ? 1 : 0;
    // Just one slot may be nameless. With 26 references, 25 must be present.
    EXPECT_EQ(named, RenderTextures::COUNT - 1);

    // The maps that exist attach; releasing twice leaves every one empty.
    for (int32_t index : {2, 3, 5, 6, 7, 8})
        ASSERT_TRUE(own[index].allocateDefault(render.textures(), 0, false)) << index;
    // Drops whatever attaching the maps logged, so the final count covers the two releases only.
    log->clear();
    own.release();
    // The second call meets references whose handlers are already gone and must neither fail nor
    // log.
    own.release();
    for (int32_t i = 0; i < RenderTextures::COUNT; ++i)
        EXPECT_EQ(own[i].handler(), nullptr) << i;
    EXPECT_EQ(log->recordCount(), 0);
}

} // namespace
} // namespace kv
