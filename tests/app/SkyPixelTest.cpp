// The scene's sky dome drawn by OpenGL on Mesa's software rasterizer: solid
// layer textures, a sky record without fog, and the colour its formula
// gives read back on the shader path (the shader package's layer programs)
// and on the fixed-function path (details 0), in the frame and in the
// water's mirror.
#include "core/image/ImageBuffer.h"
#include "core/resource/kinds/SkyDataManager.h"
#include "kvimage/ImageWriter.h"
#include "kvimage/TextureFixtures.h"
#include "platform/gfx/GfxBackends.h"
#include "app/HeadlessRender.h"
#include "render/device/DeviceFixture.h"
#include "render/pass/target/RenderTextures.h"
#include "render/resource/texture/DXTextureHandler.h"
#include "scene/ObjectRepository.h"
#include "scene/Scene.h"
#include "scene/SceneDataRegistry.h"
#include "scene/kinds/SceneDataManager.h"
#include "scene/kinds/SceneKindFactory.h"
#include "support/GlTestDevice.h"
#include "support/PackageGame.h"
#include "support/SampleData.h"
#include "support/SceneResources.h"
#include "support/ScopedEnvironment.h"
#include "support/StreamBytes.h"
#include "ui/StillFrameCore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace kv {
namespace {

using namespace platform;

constexpr int32_t SKY_WIDTH = 320;
constexpr int32_t SKY_HEIGHT = 240;

// The scene "lighthouse" with its cube, the given sky source and solid sky
// layers, on a render core over the headless GL device.
struct SkyPixelGame {
    test::ScopedEnvironment environment;
    test::PackageGame game{
        "[data#.pak]\n.dds >> textures\nscene.ms4 >> scenes\nsky.sky >> sky\nsprite.sprite >> sprites\n"};
    SceneKindFactory sceneKinds;
    test::FakeRenderHost host{&sceneKinds};
    test::SceneResources lights{{"lighthouse"}};
    VideoCore video;
    std::unique_ptr<RenderCore> render;
    std::unique_ptr<SceneDataRegistry> registry;
    std::unique_ptr<SkyDataManager> skies;
    ObjectRepository objects;
    Scene* scene = nullptr;

    SkyPixelGame(const char* skySource, uint32_t main, uint32_t clouds)
    {
        environment.set("LIBGL_ALWAYS_SOFTWARE", "1").set("LP_NUM_THREADS", "2");
        game.loose("textures/sky_main.dds", ddsPicture(solidPicture(16, 16, main), true));
        game.loose("textures/sky_clouds.dds", ddsPicture(solidPicture(16, 16, clouds), true));
        game.loose("textures/sky_fog.dds", ddsPicture(solidPicture(16, 16, clouds), true));
        game.loose("textures/sky_rain.dds", ddsPicture(solidPicture(16, 16, clouds), true));
        game.loose("scenes/lighthouse.ms4", test::compiledScene(test::LIGHTHOUSE_SCENE_SOURCE));
        game.loose("sky/lighthouse.sky", test::compiledSky(skySource));
        game.loose("sprites/screen.sprite", test::compiledSprite());
    }
    bool start(int32_t details)
    {
        if (!game.build())
            return false;
        if (details > 0)
            std::filesystem::copy_file(KV_SHADER_PACKAGE, game.bin() + "/shaders.0050");
        host.paths.initialize({game.bin() + "/quorel", game.dir.file("share"), false});
        if (!host.database.initialize())
            return false;
        if (!test::startHeadlessRender(video, host, render, SKY_WIDTH, SKY_HEIGHT,
                [&](VideoSettings& settings) { settings.details = details; }))
            return false;
        registry = std::make_unique<SceneDataRegistry>(render->queue());
        skies = std::make_unique<SkyDataManager>(host.resources);
        objects.setRenderer(render.get());
        objects.setLightSets(lights.get());
        objects.setSceneData(sceneKinds.scenes(), skies.get(), registry.get());
        scene = objects.scene(objects.createScene("lighthouse"));
        if (!scene || !scene->initialize() || !scene->push())
            return false;
        host.scene = scene;
        return true;
    }
    // A corner of the view, where only the dome is.
    uint32_t skyPixel()
    {
        EXPECT_TRUE(render->renderFrame());
        EXPECT_TRUE(video.device().suspendScene());
        GfxDevice& gfx = *video.device().gfxDevice();
        const uint32_t colour = test::readPixel(gfx, gfx.backBuffer(), 8, 8);
        EXPECT_TRUE(video.device().endScene());
        return colour;
    }
    // A corner of the mirror after a frame with the water's plane below
    // the camera: the sky the reflected camera sees.
    uint32_t mirrorSkyPixel()
    {
        EXPECT_TRUE(render->setMirrorPlane({0.0f, -1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}));
        EXPECT_TRUE(render->renderFrame());
        EXPECT_TRUE(video.device().suspendScene());
        GfxDevice& gfx = *video.device().gfxDevice();
        const DXTextureHandler* mirror = render->renderTextures()[RenderTextures::MIRROR].handler();
        const uint32_t colour = mirror && mirror->texture2D()
            ? test::readPixel(gfx, mirror->texture2D()->surfaceLevel(0), 8, 8)
            : 0u;
        EXPECT_TRUE(video.device().endScene());
        return colour;
    }
    ~SkyPixelGame()
    {
        if (scene)
            (void)scene->pop();
        host.scene = nullptr;
        objects.releaseAll();
        registry.reset();
        if (render)
            render->release();
        if (skies)
            skies->releaseAll();
    }
};

TEST(SkyPixels, TheDomeShowsTheLayerFormulaOnBothPaths)
{
    // Red horizon (the clear colour), no sky fog: whatever shows is the dome.
    const struct {
        const char* name;
        const char* source;
        int32_t weather;
        uint32_t main;
        uint32_t clouds;
        uint32_t expected;
    } cases[] = {
        // Sky picture x skyColor.
        {"clear day", "[day]\n(clear)\nskycolor 102 153 204\nhorizontcolor 255 0 0\nskyfog 0\n", SKY_CLEAR,
            0xFFFFFFFF, 0xFFFFFFFF, 0xFF6699CC},
        // Half-transparent red clouds over a blue sky: half of each.
        {"clouds over the sky", "[day]\n(clouds)\nskycolor 0 0 255\ncloudscolor 255 255 255\nhorizontcolor 0 255 0\n"
                                "skyfog 0\n",
            SKY_CLOUDS, 0xFFFFFFFF, 0x80FF0000, 0xFF800080},
        // Rain draws only its own layer tinted by the clouds' colour.
        {"rain", "[day]\n(rain)\nskycolor 255 255 255\ncloudscolor 255 128 0\nhorizontcolor 0 0 255\nskyfog 0\n",
            SKY_RAIN, 0xFFFFFFFF, 0xFF00FFFF, 0xFF008000},
    };
    for (const int32_t details : {2, 0}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (details == 0 ? ", fixed pipeline" : ", shaders"));
            SkyPixelGame pixels(c.source, c.main, c.clouds);
            ASSERT_TRUE(pixels.start(details)) << pixels.game.log->lastText();
            pixels.scene->setSkyWeather(c.weather);
            EXPECT_PRED_FORMAT2(test::rgbNear, pixels.skyPixel(), c.expected);
        }
    }
}

TEST(SkyPixels, TheMirrorHoldsTheSkyOfTheReflectedCamera)
{
    // The horizon (the clear colour) is red: the dome, not the view's
    // background, fills the sky of the reflection.
    SkyPixelGame pixels("[day]\n(clear)\nskycolor 102 153 204\nhorizontcolor 255 0 0\nskyfog 0\n", 0xFFFFFFFF,
        0xFFFFFFFF);
    ASSERT_TRUE(pixels.start(2)) << pixels.game.log->lastText();
    EXPECT_PRED_FORMAT2(test::rgbNear, pixels.mirrorSkyPixel(), 0xFF6699CC);
}

} // namespace
} // namespace kv
