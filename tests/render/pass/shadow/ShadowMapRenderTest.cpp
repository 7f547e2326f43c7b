// The shadow map of a scene on the null device: drawn only with details and
// the first target's texture, its casters' silhouettes within one pass into
// that target, the soft blur through the second target, and the frame that
// renders it before the scene.
#include "core/time/CurrentTime.h"
#include "render/device/DeviceFixture.h"
#include "render/pass/shadow/SceneShadows.h"
#include "render/pass/shadow/ShadowFakes.h"
#include "render/pass/target/ProcRenderTargets.h"
#include "render/pass/target/RenderTextures.h"
#include "render/resource/texture/TextureManager.h"
#include "render/resource/texture/TextureRef.h"

#include <gtest/gtest.h>

#include <functional>

namespace kv {
namespace {

using namespace platform;

// A scene whose shadows the frame renders.
struct ShadowRenderScene final : RenderScene {
    RenderCamera camera;
    SceneShadows* sceneShadows = nullptr;
    ShadowRenderScene() { camera.kind = RENDER_CAMERA_KIND_BY_MODE; }
    const RenderCamera* currentCamera() const override { return &camera; }
    void renderUpdate(const CurrentTime&) override {}
    void invalidateModels() override {}
    SceneShadows* shadows() override { return sceneShadows; }
};

class ShadowMapRenderTest : public testing::Test, protected test::DeviceFixture {
protected:
    void SetUp() override
    {
        host.settings = test::iniFrom("[shadow]\nshadow_texture_max_width = 256\nshadow_texture_max_height = 256\n");
        host.cameraMode = RENDER_CAMERA_MODE_3D;
        scene.sceneShadows = &shadows();
        host.scene = &scene;
    }
    void TearDown() override { host.scene = nullptr; }
    // A device with these video settings, and one caster with a shown item
    // that has a slot.
    bool start(int32_t details, int32_t shadowsSetting)
    {
        VideoSettings settings = windowed(320, 240);
        settings.details = details;
        settings.quality = 2;
        settings.shadows = shadowsSetting;
        if (!makeDevice(settings) || !render.initialize() || !render.allocate_device())
            return false;
        caster.lights = {7};
        world.models[5] = &caster;
        world.lights[7] = &light;
        (void)shadows().addCaster(5);
        // A first render makes the atlas; then the step hands out a slot.
        (void)shadows().renderShadowMap(render, FrameView {});
        CurrentTime time;
        time.game.delta = 0.5;
        world.targetReady = true;
        shadows().update(time);
        return !shadows().casters()[0].items.empty() && shadows().casters()[0].items[0].hasSlot();
    }
    SceneShadows& shadows()
    {
        if (!sceneShadows)
            sceneShadows = std::make_unique<SceneShadows>(world, render.shadowSettings());
        return *sceneShadows;
    }
    NullScript& script() { return system->script(); }
    ProcRenderTarget& target(const char* name)
    {
        auto* found = dynamic_cast<ProcRenderTarget*>(render.textures().find(name, TEXTURE_FIND_NONE));
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }

    test::FakeShadowWorld world;
    test::FakeShadowModel caster;
    test::FakeShadowLight light;
    std::unique_ptr<SceneShadows> sceneShadows;
    ShadowRenderScene scene;
};

TEST_F(ShadowMapRenderTest, TheMapIsDrawnWithDetailsAndTheFirstTargetsTexture)
{
    ASSERT_TRUE(start(2, 1));
    const struct {
        std::function<void()> change;
        size_t draws;
        const char* what;
    } cases[] = {
        {[] {}, 1, "hard shadows: the caster's item drawn once"},
        {[this] { video.currentSettings().details = 0; }, 0, "details 0: nothing"},
        {[this] {
             video.currentSettings().details = 2;
             render.renderTextures()[RenderTextures::SHADOW1].release(true);
         },
            0, "the target without its texture: nothing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        caster.projected.clear();
        system->log().clear();
        EXPECT_TRUE(shadows().renderShadowMap(render, FrameView {}));
        EXPECT_EQ(caster.projected.size(), c.draws);
        EXPECT_EQ(callCount("clear"), static_cast<int32_t>(c.draws)) << "the target cleared once for its pass";
    }
}

TEST_F(ShadowMapRenderTest, APassThatCannotBeginDrawsNothingAndATargetWithoutTextureRefuses)
{
    ASSERT_TRUE(start(2, 1));
    caster.projected.clear();
    script().failNext("beginScene", GFX_ERR_INVALID_CALL);
    EXPECT_TRUE(target("procshadow1").renderShadowCasters(shadows(), FrameView {}));
    EXPECT_TRUE(caster.projected.empty());
    EXPECT_TRUE(target("procshadow1").renderShadowCasters(shadows(), FrameView {}));
    EXPECT_EQ(caster.projected.size(), 1u);
    // The second target has no texture without soft shadows.
    EXPECT_FALSE(target("procshadow2").renderShadowCasters(shadows(), FrameView {}));
    // The map keeps its reference after a pass that could not begin.
    script().failNext("beginScene", GFX_ERR_INVALID_CALL);
    EXPECT_TRUE(shadows().renderShadowMap(render, FrameView {}));
    EXPECT_NE(render.renderTextures()[RenderTextures::SHADOW1].currentHandler(), nullptr);
}

TEST_F(ShadowMapRenderTest, SoftShadowsBlurThroughTheSecondTargetUnlessTheSettingsSayNo)
{
    ASSERT_TRUE(start(2, 2));
    ASSERT_NE(render.renderTextures()[RenderTextures::SHADOW2].currentHandler(), nullptr);
    // The map's pass, then the blur across into the second target and back.
    system->log().clear();
    EXPECT_TRUE(shadows().renderShadowMap(render, FrameView {}));
    EXPECT_EQ(callCount("clear"), 3);
    ShadowSettings noBlur = render.shadowSettings();
    noBlur.shadow_blur_disable = true;
    SceneShadows unblurred(world, noBlur);
    (void)unblurred.addCaster(5);
    CurrentTime time;
    time.game.delta = 0.5;
    (void)unblurred.renderShadowMap(render, FrameView {});
    unblurred.update(time);
    system->log().clear();
    EXPECT_TRUE(unblurred.renderShadowMap(render, FrameView {}));
    EXPECT_EQ(callCount("clear"), 1);
    // Without a blur offset there is no blur either.
    world.softShadow = 0.0f;
    system->log().clear();
    EXPECT_TRUE(shadows().renderShadowMap(render, FrameView {}));
    EXPECT_EQ(callCount("clear"), 1);
}

TEST_F(ShadowMapRenderTest, TheFrameRendersTheMapBeforeTheScene)
{
    ASSERT_TRUE(start(2, 1));
    caster.projected.clear();
    ASSERT_TRUE(render.renderFrame());
    EXPECT_EQ(caster.projected.size(), 1u);
    EXPECT_TRUE(shadows().hadShadows());
    // Once nothing is shown and nothing was, the map is left alone.
    world.models.clear();
    CurrentTime time;
    shadows().update(time);
    ASSERT_TRUE(device().endScene());
    ASSERT_TRUE(render.renderFrame());
    EXPECT_FALSE(shadows().hadShadows());
    caster.projected.clear();
    system->log().clear();
    EXPECT_TRUE(shadows().renderShadowMap(render, FrameView {}));
    EXPECT_EQ(callCount("clear"), 0);
}

} // namespace
} // namespace kv
