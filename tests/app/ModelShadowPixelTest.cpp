// Model shadows drawn by OpenGL on Mesa's software rasterizer: a scene whose
// data places two models of model files, a box whose element casts shadows
// over a floor whose element receives them, lit by the scene's light, shows
// the floor darker under the box than beside it once the shadow faded in.
#include "app/GameMeshRuntime.h"
#include "app/HeadlessRender.h"
#include "core/time/CurrentTime.h"
#include "core/time/TimeCore.h"
#include "kvimage/ImageWriter.h"
#include "kvimage/TextureFixtures.h"
#include "kvmodel/ModelFileWriter.h"
#include "kvmodel/ModelSource.h"
#include "kvscene/SceneFileWriter.h"
#include "model/Model.h"
#include "model/data/KvModel.h"
#include "platform/gfx/GfxBackends.h"
#include "render/device/DeviceFixture.h"
#include "render/pass/shadow/SceneShadows.h"
#include "scene/ObjectRepository.h"
#include "scene/Scene.h"
#include "scene/SceneDataRegistry.h"
#include "scene/kinds/SceneDataManager.h"
#include "scene/kinds/SceneKindFactory.h"
#include "scene/light/SceneModelLight.h"
#include "support/GlTestDevice.h"
#include "support/PackageGame.h"
#include "support/SceneResources.h"
#include "support/ScopedEnvironment.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kv {
namespace {

using namespace platform;

constexpr int32_t VIEW_WIDTH = 400;
constexpr int32_t VIEW_HEIGHT = 300;

// A box where the debug scene's cube stands, and a floor at the debug
// water's level under it, both of one plain white lit material.
constexpr const char* BOX_SOURCE = "element body casts\nmaterial kind 6 texture plain weight 1\n"
                                   "lod 0 box 1.4 1.4 1.4\nlod 1 box 1.4 1.4 1.4\nlod 2 box 1.4 1.4 1.4\n";
constexpr const char* FLOOR_SOURCE = "element slab receives\nmaterial kind 6 texture plain weight 1\n"
                                     "lod 0 plane 6 6 at 0 -1.2 2\nlod 1 plane 6 6 at 0 -1.2 2\n"
                                     "lod 2 plane 6 6 at 0 -1.2 2\n";
constexpr const char* BOX_AND_FLOOR_SCENE = "scene lighthouse\nmodel box box 0 0 0\nmodel floor floor 0 0 0\n";

struct ModelShadowGame {
    test::ScopedEnvironment environment;
    test::PackageGame game {"[data#.pak]\n.dds >> textures\nscene.ms4 >> scenes\nmodel.mh4 >> models\n"
                            "model.mx4 >> models\n"};
    SceneKindFactory sceneKinds;
    test::FakeRenderHost host {&sceneKinds};
    VideoCore video;
    TimeCore clocks;
    std::unique_ptr<RenderCore> render;
    std::unique_ptr<SceneDataRegistry> registry;
    test::SceneResources lights {{"lighthouse"}};
    ObjectRepository objects;
    Scene* scene = nullptr;

    ModelShadowGame()
    {
        environment.set("LIBGL_ALWAYS_SOFTWARE", "1").set("LP_NUM_THREADS", "2");
        KvModel::setKinds(&sceneModelKinds());
        game.loose("textures/plain.dds", ddsPicture(solidPicture(16, 16, 0xFFFFFFFF), true));
        for (const auto& [name, source] : {std::pair {"box", BOX_SOURCE}, std::pair {"floor", FLOOR_SOURCE}}) {
            ModelSourceResult made = parseModelSource(source);
            EXPECT_TRUE(made.model) << made.error;
            if (!made.model)
                continue;
            MemoryStream header;
            MemoryStream data;
            EXPECT_GT(writeModelHeader(*made.model, header), 0);
            EXPECT_GT(writeModelData(*made.model, data), 0);
            game.loose(std::string("models/") + name + ".mh4", test::contentsOf(header));
            game.loose(std::string("models/") + name + ".mx4", test::contentsOf(data));
        }
        host.settings = test::iniFrom("[shadow]\nshadow_texture_max_width = 256\nshadow_texture_max_height = 256\n");
        host.cameraMode = RENDER_CAMERA_MODE_3D;
    }
    bool start(int32_t shadows)
    {
        SceneSourceResult compiled = compileSceneSource(BOX_AND_FLOOR_SCENE);
        game.loose("scenes/lighthouse.ms4", test::contentsOf(compiled.bytes));
        if (!game.build())
            return false;
        std::filesystem::copy_file(KV_SHADER_PACKAGE, game.bin() + "/shaders.0050");
        host.paths.initialize({game.bin() + "/quorel", game.dir.file("share"), false});
        if (!host.database.initialize())
            return false;
        if (!test::startHeadlessRender(video, host, render, VIEW_WIDTH, VIEW_HEIGHT, [&](VideoSettings& settings) {
                settings.details = 2;
                settings.quality = 2;
                settings.shadows = shadows;
            }))
            return false;
        connectMeshRuntime(*render, clocks);
        objects.setRenderer(render.get());
        objects.setLightSets(lights.get());
        registry = std::make_unique<SceneDataRegistry>(render->queue());
        objects.setSceneData(sceneKinds.scenes(), nullptr, registry.get());
        scene = objects.scene(objects.createScene("lighthouse"));
        if (!scene)
            return false;
        host.scene = scene;
        if (!scene->initialize() || !scene->push())
            return false;
        // The loading step: the models' data reaches the device.
        return render->allocateRenderData(false);
    }
    void frameAfter(double seconds)
    {
        CurrentTime time;
        time.game.delta = seconds;
        (void)scene->simulate(time, 0);
        (void)scene->update(time, 0);
        (void)scene->renderUpdate(time, 0);
        ASSERT_TRUE(render->renderFrame());
        ASSERT_TRUE(video.device().suspendScene());
    }
    void endFrame() { ASSERT_TRUE(video.device().endScene()); }
    uint32_t pixel(int32_t x, int32_t y)
    {
        GfxDevice& gfx = *video.device().gfxDevice();
        return test::readPixel(gfx, gfx.backBuffer(), x, y);
    }
    ~ModelShadowGame()
    {
        if (scene)
            (void)scene->pop();
        host.scene = nullptr;
        objects.releaseAll();
        registry.reset();
        disconnectMeshRuntime();
        if (render)
            render->release();
        KvModel::setKinds(nullptr);
    }
};

int32_t brightness(uint32_t colour)
{
    return static_cast<int32_t>(((colour >> 16) & 0xFF) + ((colour >> 8) & 0xFF) + (colour & 0xFF));
}

// On the floor behind the box: where the box's shadow falls (the camera
// looks along +z, so the world's +x is on the picture's left) and where the
// floor is lit beside it.
constexpr int32_t FLOOR_ROW = 225;
constexpr int32_t IN_SHADOW = 99;
constexpr int32_t LIT_FLOOR = 299;

TEST(ModelShadowPixels, AReceivingFloorIsDarkerUnderACastingModelThanBesideIt)
{
    ModelShadowGame game;
    ASSERT_TRUE(game.start(1)) << game.game.log->lastText();
    const Model* box = game.scene->findModel("box");
    const Model* floor = game.scene->findModel("floor");
    ASSERT_NE(box, nullptr);
    ASSERT_NE(floor, nullptr);
    EXPECT_NE(box->flags & Model::FLAG_SHADOW_CASTER, 0u);
    EXPECT_NE(floor->flags & Model::FLAG_SHADOW_RECEIVER, 0u);
    game.frameAfter(0.0);
    game.endFrame();
    // Before the light's item faded in the floor is lit on both sides.
    game.frameAfter(0.0);
    const int32_t litInside = brightness(game.pixel(IN_SHADOW, FLOOR_ROW));
    game.endFrame();
    game.frameAfter(2.0);
    const int32_t shadowed = brightness(game.pixel(IN_SHADOW, FLOOR_ROW));
    const int32_t outside = brightness(game.pixel(LIT_FLOOR, FLOOR_ROW));
    for (int32_t y = 10; y < VIEW_HEIGHT; y += 20) {
        std::string line;
        for (int32_t x = 5; x < VIEW_WIDTH; x += 10)
            line += std::to_string(brightness(game.pixel(x, y)) / 10) + " ";
        printf("%3d: %s\n", y, line.c_str());
    }
    game.endFrame();
    const SceneShadows& shadows = *game.scene->shadows();
    ASSERT_EQ(shadows.casters().size(), 1u);
    EXPECT_EQ(shadows.casters()[0].items.size(), 1u);
    EXPECT_GT(litInside, 60);
    EXPECT_GT(outside, 60);
    EXPECT_LT(shadowed, outside / 2) << "in the shadow " << shadowed << ", beside it " << outside;
}

} // namespace
} // namespace kv
