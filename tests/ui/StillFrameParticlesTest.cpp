// The particle effect an item carries: made by name once, its background
// request, the item effects that play or pause it, where it draws among the
// items, and the points a mask emits from.
#include "ui/StillFrameWorldFake.h"

#include "core/script/LuaTestState.h"
#include "render/resource/shader/ShaderCore.h"
#include "render/resource/texture/TextureRef.h"
#include "ui/StillFrameScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kv {
namespace {

class StillFrameParticlesTest : public test::StillFrameWorldFixture, public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ready());
        registerStillFrameScript(lua.L(), *layer);
    }
    void TearDown() override { render.release(); }

    test::LuaTestState lua;
};

TEST_F(StillFrameParticlesTest, AnEffectIsMadeOnceByNameAndPlacedOnTheItem)
{
    StillFrameScriptDataItem* item = box("smoke", 100.0f, 268.0f, 200.0f, 100.0f);
    ASSERT_EQ(lua.run("item = stillframe:get('smoke')"), "");
    EXPECT_EQ(lua.eval("return item:setParticle('Smoke_BG')"), "true");
    test::StillFrameParticleFake* made = world.particle;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name, "smoke_bg");
    EXPECT_TRUE(made->background);
    EXPECT_TRUE(made->shown);
    EXPECT_EQ(made->source, "procwhitemap");
    EXPECT_EQ(lua.eval("return item.particle_x .. ',' .. item.particle_y"), "100,50");
    // The emitter at the item's centre, (200, 318) on the screen: scene
    // units of 100, y upwards from the bottom.
    EXPECT_FLOAT_EQ(made->pose.origin.x, 2.0f);
    EXPECT_FLOAT_EQ(made->pose.origin.y, 4.5f);

    // The same name in lower case changes nothing.
    made->background = false;
    EXPECT_EQ(lua.eval("return item:setParticle('smoke_bg')"), "true");
    EXPECT_EQ(world.particle, made);
    EXPECT_FALSE(made->background);
    EXPECT_EQ(item->particles.system.get(), made);

    EXPECT_EQ(lua.eval("return item:pauseParticle(true)"), "true");
    EXPECT_TRUE(made->isPaused);
    EXPECT_EQ(lua.eval("return item:pauseParticle(false)"), "true");
    EXPECT_FALSE(made->isPaused);
    EXPECT_EQ(made->clears, 1);
    EXPECT_EQ(lua.eval("return item:resetParticle()"), "true");
    EXPECT_EQ(made->resets, 1);

    EXPECT_EQ(lua.eval("return item:setParticle('')"), "true");
    EXPECT_EQ(item->particles.system, nullptr);
    EXPECT_EQ(lua.eval("return item:resetParticle()"), "false");
    EXPECT_EQ(lua.eval("return item:pauseParticle(true)"), "false");
}

TEST_F(StillFrameParticlesTest, AMaskSetFirstStaysForTheFirstEffectOnly)
{
    StillFrameScriptDataItem* item = box("sparks", 0.0f, 0.0f, 64.0f, 64.0f);
    ASSERT_EQ(lua.run("item = stillframe:get('sparks')"), "");
    EXPECT_EQ(lua.eval("return item:setParticleMask('procwhitemap')"), "true");
    EXPECT_EQ(lua.eval("return item:setParticle('sparks')"), "true");
    EXPECT_NE(item->particles.mask.texture->currentHandler(), nullptr);
    EXPECT_EQ(lua.eval("return item:setParticle('smoke')"), "true");
    EXPECT_EQ(item->particles.mask.texture->currentHandler(), nullptr);
    EXPECT_EQ(lua.eval("return item:setParticleMask('')"), "false");
}

TEST_F(StillFrameParticlesTest, AnEffectThatCannotBeMadeLeavesNone)
{
    box("smoke", 0.0f, 0.0f, 64.0f, 64.0f);
    const std::pair<const char*, const char*> cases[] = {
        {"Missing", "SF[smoke]->setParticle: Can't create particle [missing]"},
        {"unplaceable", "SF[smoke]->setParticle: Can't initialize particle [unplaceable]"},
        {"unpushable", "SF[smoke]->setParticle: Can't push particle [unpushable]"},
    };
    for (const auto& [name, message] : cases) {
        EXPECT_EQ(lua.eval(std::string("return stillframe:get('smoke'):setParticle('") + name + "')"), "false");
        EXPECT_TRUE(logged(message)) << message;
        EXPECT_EQ(data().find("smoke")->particles.system, nullptr) << message;
    }
}

TEST_F(StillFrameParticlesTest, ItemEffectsPlayOrPauseTheEffect)
{
    const std::pair<const char*, const char*> cases[] = {
        {"item:setParticleEffect(Image.Show, true) return item:testParticleEffect(Image.Show, true)", "true"},
        {"return item:testParticleEffect(Image.Show, false)", "false"},
        {"item:setParticleEffect(Image.Show, false) return item:testParticleEffect(Image.Show, true)", "false"},
        {"return item:testParticleEffect(Image.Show, false)", "true"},
        {"item:resetParticleEffect() return item:testParticleEffect(Image.Show, false)", "false"},
        {"return item:testParticleEffect(12, true)", "false"},
    };
    box("smoke", 0.0f, 0.0f, 64.0f, 64.0f);
    ASSERT_EQ(lua.run("item = stillframe:get('smoke')"), "");
    for (const auto& [code, expected] : cases)
        EXPECT_EQ(lua.eval(code), expected) << code;

    // Paused while the item moves, playing afresh (its points cleared) in
    // every frame in which it does not.
    ASSERT_EQ(lua.run("assert(item:setParticle('sparks')) item:setParticleEffect(Image.Move, false)"), "");
    test::StillFrameParticleFake* made = world.particle;
    frame();
    EXPECT_FALSE(made->isPaused);
    EXPECT_EQ(made->clears, 1);
    ASSERT_EQ(lua.run("item.mx, item.my = 100, 0 item:setEffect(Image.Move, 10)"), "");
    frame();
    EXPECT_TRUE(made->isPaused);
    // A tie to play: the paused effect plays while the item shows.
    ASSERT_EQ(lua.run("item:resetParticleEffect() item:setParticleEffect(Image.Show, true)"), "");
    frame();
    EXPECT_TRUE(made->isPaused);
    ASSERT_EQ(lua.run("item:setEffect(Image.Show, 10)"), "");
    frame();
    EXPECT_FALSE(made->isPaused);
}

TEST_F(StillFrameParticlesTest, EffectsAreTiedByTheirTextNamesInAnyCase)
{
    StillFrameItemParticles particles;
    struct Case {
        const char* name;
        bool play;
        bool accepted;
        int32_t effect;
    };
    const Case cases[] = {
        {"show", true, true, STILLFRAME_EFFECT_SHOW},
        {"HIDE", false, true, STILLFRAME_EFFECT_HIDE},
        {"Move", true, true, STILLFRAME_EFFECT_MOVE},
        {"bogus", true, false, -1},
        {"", true, false, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(particles.setEffect(c.name, c.play, "sparks"), c.accepted) << c.name;
        if (c.accepted) {
            EXPECT_TRUE(particles.testEffect(c.effect, c.play)) << c.name;
        }
    }
    EXPECT_TRUE(logged("Can't set undefined effect [bogus] for [sparks] Sf particle"));
    EXPECT_TRUE(logged("Can't set undefined effect [] for [sparks] Sf particle"));
}

TEST_F(StillFrameParticlesTest, ALaterParticleOrderDrawsOverTheItemsBetween)
{
    StillFrameScriptDataItem* carrier = whiteItem("carrier", 3);
    whiteItem("between", 4);
    whiteItem("above", 6);
    ASSERT_TRUE(carrier->particles.set(data(), *carrier, "sparks"));
    carrier->particles.order = 5;
    size_t pendingAtDraw = 99;
    int32_t draws = 0;
    platform::GfxMatrix viewAtDraw;
    world.particle->onRender = [&] {
        ++draws;
        pendingAtDraw = 0;
        for (const StillFrameData::DrawGroup& group : data().drawGroups())
            pendingAtDraw += group.records.size();
        viewAtDraw = render.shaders().globals().viewProjection;
    };
    const std::vector<StillFrameDrawItem> pending = drawnRecords();
    EXPECT_EQ(draws, 1);
    // The effect draws in scene units: (5.12, 3.84), the screen's middle,
    // lands at the middle of clip space (less the half-pixel shift), the
    // scene's origin at the bottom left.
    const auto clip = [&](float x, float y) {
        const auto& m = viewAtDraw;
        return std::pair {x * m.at(0, 0) + y * m.at(1, 0) + m.at(3, 0), x * m.at(0, 1) + y * m.at(1, 1) + m.at(3, 1)};
    };
    EXPECT_NEAR(clip(5.12f, 3.84f).first, 0.0f, 0.01f);
    EXPECT_NEAR(clip(5.12f, 3.84f).second, 0.0f, 0.01f);
    EXPECT_NEAR(clip(0.0f, 0.0f).first, -1.0f, 0.01f);
    EXPECT_NEAR(clip(0.0f, 0.0f).second, -1.0f, 0.01f);
    // Orders 3 and 4 went to the batch before the effect drew; order 6
    // waits for it.
    EXPECT_EQ(pendingAtDraw, 0u);
    ASSERT_EQ(pending.size(), 1u);
}

TEST_F(StillFrameParticlesTest, AMaskOpaqueOnItsLeftHalfEmitsOnlyThere)
{
    StillFrameScriptDataItem* item = box("sparks", 0.0f, 0.0f, 40.0f, 20.0f);
    ASSERT_TRUE(item->particles.set(data(), *item, "sparks"));
    item->particles.maskPower = 0.5f;
    test::StillFrameParticleFake* made = world.particle;
    const auto leftHalf = [](float u, float) { return u < 0.5f ? 255 : 0; };
    item->particles.emitPoints(world, *item, {0.0f, 0.0f, 40.0f, 20.0f, 0.0f}, leftHalf);
    // Fully opaque cells always emit: one point for each 2 x 2 cell of the
    // left half, each within its cell, left of the emitter in the middle.
    ASSERT_EQ(made->positions.size(), 10u * 10u);
    for (const Vector3& point : made->positions) {
        EXPECT_LE(point.x, 0.0f + 1e-6f);
        EXPECT_GE(point.x, -0.21f);
        EXPECT_LE(std::fabs(point.y), 0.11f);
    }
    EXPECT_EQ(made->factor, 0.5f);

    // Half as opaque: about half the cells, the same ones on a second run
    // from the same seed.
    const auto halfAlpha = [](float u, float) { return u < 0.5f ? 127 : 0; };
    world.random.seed(7);
    item->particles.emitPoints(world, *item, {0.0f, 0.0f, 40.0f, 20.0f, 0.0f}, halfAlpha);
    const std::vector<Vector3> first = made->positions;
    EXPECT_GT(first.size(), 25u);
    EXPECT_LT(first.size(), 75u);
    world.random.seed(7);
    item->particles.emitPoints(world, *item, {0.0f, 0.0f, 40.0f, 20.0f, 0.0f}, halfAlpha);
    ASSERT_EQ(made->positions.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(made->positions[i].x, first[i].x);
}

TEST_F(StillFrameParticlesTest, HostileFramesAndSizesEmitFromABoundedMask)
{
    StillFrameScriptDataItem* item = box("sparks", 0.0f, 0.0f, 40.0f, 20.0f);
    ASSERT_TRUE(item->particles.set(data(), *item, "sparks"));
    test::StillFrameParticleFake* made = world.particle;
    // A frame place far beyond the texture comes back within it in one
    // step (taking off one frame at a time never ends at 1e8).
    item->image.x = 1.0e8f;
    item->image.y = std::numeric_limits<float>::infinity();
    float highestU = 0.0f;
    int32_t samples = 0;
    const auto seen = [&](float u, float) {
        highestU = std::max(highestU, u);
        ++samples;
        return 0;
    };
    item->particles.emitPoints(world, *item, {0.0f, 0.0f, 40.0f, 20.0f, 0.0f}, seen);
    EXPECT_EQ(samples, 20 * 10);
    EXPECT_LE(highestU, 2.0f);
    // An item far wider than the screen, or of no real height, takes a
    // bounded number of samples instead of billions.
    samples = 0;
    item->particles.emitPoints(world, *item, {0.0f, 0.0f, 1.0e9f, 2.0f, 0.0f}, seen);
    EXPECT_EQ(samples, 1024);
    samples = 0;
    item->particles.emitPoints(world, *item,
        {0.0f, 0.0f, 40.0f, std::numeric_limits<float>::quiet_NaN(), 0.0f}, seen);
    EXPECT_EQ(samples, 0);
    EXPECT_TRUE(made->positions.empty());
}

} // namespace
} // namespace kv
