// The scene rain drawn by OpenGL on Mesa's software rasterizer with the
// shader package's rain programs: over a rain map (kvscene's plain rain
// writer) whose samples cover only the ground on the camera's left, white
// drops show on the left of the view and nowhere on its right.
#include "core/image/ImageBuffer.h"
#include "core/util/Random.h"
#include "kvimage/ImageWriter.h"
#include "kvimage/TextureFixtures.h"
#include "kvscene/PlainRainSource.h"
#include "platform/gfx/GfxBackends.h"
#include "app/HeadlessRender.h"
#include "render/device/DeviceFixture.h"
#include "scene/ObjectRepository.h"
#include "scene/Scene.h"
#include "scene/SceneDataRegistry.h"
#include "scene/kinds/SceneDataManager.h"
#include "scene/kinds/SceneKindFactory.h"
#include "scene/rain/SceneRain.h"
#include "support/GlTestDevice.h"
#include "support/PackageGame.h"
#include "support/SceneFiles.h"
#include "support/SceneResources.h"
#include "support/ScopedEnvironment.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kv {
namespace {

using namespace platform;

constexpr int32_t RAIN_WIDTH = 320;
constexpr int32_t RAIN_HEIGHT = 240;
constexpr uint32_t RAIN_CLEAR = 0xFF000000u;

// The default camera stands at (0, 0, -3) looking along +z with its right
// axis along -x: world x > 0 shows on the left. Ground 1.5 below it for
// x 0..20 (samples), nothing met for x -20..0. Wide, long, white drops.
constexpr const char* RAIN_PIXEL_SOURCE = "samples 2\n"
                                          "origin -20 -1.5 -10\n"
                                          "cells 4 3\n"
                                          "ground -1.5\n"
                                          "hole -20 -10 0 20\n"
                                          "drop-params 0.15 0.3\n"
                                          "drop-colour 1 1 1\n"
                                          "ripple-colour 0 0 0\n";

struct RainPixelGame {
    test::ScopedEnvironment environment;
    test::PackageGame game {"[data#.pak]\n.dds >> textures\nscene.ms4 >> scenes\n.rain >> rain\n.raindata >> rain\n"
                            "sprite.sprite >> sprites\n"};
    SceneKindFactory sceneKinds;
    test::FakeRenderHost host {&sceneKinds};
    test::SceneResources lights {{"rainfield"}};
    VideoCore video;
    std::unique_ptr<RenderCore> render;
    std::unique_ptr<SceneDataRegistry> registry;
    ObjectRepository objects;
    Scene* scene = nullptr;

    RainPixelGame()
    {
        // The drops lie at random within their samples' cells, and one at the
        // map's edge may lean over the middle: the same drops whatever ran
        // before in this process, as when the suite runs alone.
        seedRandom(RandomGenerator::DEFAULT_SEED);
        seedRandomInt(RandomGenerator::DEFAULT_SEED);
        environment.set("LIBGL_ALWAYS_SOFTWARE", "1").set("LP_NUM_THREADS", "2");
        host.color = {0.0f, 0.0f, 0.0f};
        for (const char* texture : {"p_liquid_splat", "p_spark_tail"})
            game.loose(std::string("textures/") + texture + ".dds", ddsPicture(solidPicture(8, 8, 0xFFFFFFFFu), true));
        game.loose("scenes/rainfield.ms4", test::compiledScene("scene rainfield\n"));
        game.loose("sprites/screen.sprite", test::compiledSprite());
        RainSourceResult rain = compilePlainRain(RAIN_PIXEL_SOURCE, "rainfield");
        EXPECT_TRUE(rain.written);
        game.loose("rain/rainfield.rain", test::contentsOf(rain.header));
        game.loose("rain/rainfield.raindata", test::contentsOf(rain.data));
    }
    bool start()
    {
        if (!game.build())
            return false;
        std::filesystem::copy_file(KV_SHADER_PACKAGE, game.bin() + "/shaders.0050");
        host.paths.initialize({game.bin() + "/quorel", game.dir.file("share"), false});
        if (!host.database.initialize())
            return false;
        if (!test::startHeadlessRender(video, host, render, RAIN_WIDTH, RAIN_HEIGHT,
                [&](VideoSettings& settings) { settings.details = 2; }))
            return false;
        registry = std::make_unique<SceneDataRegistry>(render->queue());
        objects.setRenderer(render.get());
        objects.setLightSets(lights.get());
        objects.setSceneData(sceneKinds.scenes(), nullptr, registry.get());
        scene = objects.scene(objects.createScene("rainfield"));
        if (!scene || !scene->initialize() || !scene->push())
            return false;
        host.scene = scene;
        return true;
    }
    // The back buffer after a frame, as 0xAARRGGBB rows from the top.
    std::vector<uint32_t> frame()
    {
        EXPECT_TRUE(render->renderFrame());
        EXPECT_TRUE(video.device().suspendScene());
        GfxDevice& gfx = *video.device().gfxDevice();
        GfxSurface* back = gfx.backBuffer();
        const GfxSurfaceDesc desc = back->desc();
        std::vector<uint32_t> pixels(static_cast<size_t>(desc.width) * static_cast<size_t>(desc.height));
        std::unique_ptr<GfxSurface> copy;
        EXPECT_EQ(gfx.createOffscreenPlainSurface(desc.width, desc.height, desc.format, GFX_POOL_SYSTEMMEM, &copy),
            GFX_OK);
        GfxLockedRect locked;
        if (copy && gfx.getRenderTargetData(back, copy.get()) == GFX_OK &&
            copy->lockRect(&locked, nullptr, GFX_LOCK_READONLY) == GFX_OK) {
            for (int32_t y = 0; y < desc.height; ++y)
                std::memcpy(&pixels[static_cast<size_t>(y * desc.width)],
                    locked.bits + static_cast<size_t>(y) * static_cast<size_t>(locked.pitch),
                    static_cast<size_t>(desc.width) * 4);
            (void)copy->unlockRect();
        }
        EXPECT_TRUE(video.device().endScene());
        return pixels;
    }
    ~RainPixelGame()
    {
        if (scene) {
            scene->releaseRain();
            (void)scene->pop();
        }
        host.scene = nullptr;
        objects.releaseAll();
        registry.reset();
        if (render)
            render->release();
    }
};

// Pixels brighter than the black background between columns x0 and x1.
int32_t litPixels(const std::vector<uint32_t>& pixels, int32_t x0, int32_t x1)
{
    int32_t lit = 0;
    for (int32_t y = 0; y < RAIN_HEIGHT; ++y)
        for (int32_t x = x0; x < x1; ++x)
            if ((pixels[static_cast<size_t>(y * RAIN_WIDTH + x)] & 0x00FFFFFFu) > 0x00202020u)
                ++lit;
    return lit;
}

TEST(RainPixels, DropsFallWhereTheMapHasSamplesAndNowhereElse)
{
    RainPixelGame pixels;
    ASSERT_TRUE(pixels.start()) << pixels.game.log->lastText();
    const std::vector<uint32_t> dry = pixels.frame();
    EXPECT_EQ(litPixels(dry, 0, RAIN_WIDTH), 0) << "no rain yet";

    ASSERT_TRUE(pixels.scene->showRain(true));
    const std::vector<uint32_t> raining = pixels.frame();
    ASSERT_NE(pixels.scene->rain(), nullptr);
    EXPECT_TRUE(pixels.scene->rain()->pushed()) << pixels.game.log->lastText();
    // Left of the middle lies the ground with samples; right of it none (a
    // drop's streak is narrower than the margin).
    EXPECT_GT(litPixels(raining, 0, RAIN_WIDTH / 2 - 20), 50);
    EXPECT_EQ(litPixels(raining, RAIN_WIDTH / 2 + 20, RAIN_WIDTH), 0);

    // Hidden, it is released and draws nothing.
    ASSERT_TRUE(pixels.scene->showRain(false));
    EXPECT_EQ(pixels.scene->rain(), nullptr);
    EXPECT_EQ(litPixels(pixels.frame(), 0, RAIN_WIDTH), 0);
}

} // namespace
} // namespace kv
