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

#include <algorithm>
#include <filesystem>
#include <utility>

namespace kv {
namespace model_shadow_pixels {

using namespace platform;

constexpr int32_t VIEW_WIDTH = 400;
constexpr int32_t VIEW_HEIGHT = 300;

// A small box standing just over a floor at the debug water's place, both
// of one plain white lit material; the scene's light is the debug scene's.
constexpr const char* BOX_SOURCE = "element body casts\nmaterial kind 6 texture plain weight 1\n"
                                   "lod 0 box 0.4 0.4 0.4\nlod 1 box 0.4 0.4 0.4\nlod 2 box 0.4 0.4 0.4\n";
constexpr const char* FLOOR_SOURCE = "element slab receives\nmaterial kind 6 texture plain weight 1\n"
                                     "lod 0 plane 6 6\nlod 1 plane 6 6\nlod 2 plane 6 6\n";
constexpr const char* BOX_AND_FLOOR_SCENE =
    "scene lighthouse\nmodel box box 0.6 -0.9 0.3\nmodel floor floor 0 -1.2 2\n";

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

// The floor round the box, where its shadow falls (the light stands behind
// the camera's right), and a point of the floor far from it.
constexpr int32_t AROUND_LEFT = 90;
constexpr int32_t AROUND_RIGHT = 180;
constexpr int32_t AROUND_TOP = 220;
constexpr int32_t AROUND_BOTTOM = 260;
constexpr int32_t LIT_X = 300;
constexpr int32_t LIT_Y = 240;

// The darkest pixel round the box and the far floor's brightness, in a
// frame after `seconds`.
std::pair<int32_t, int32_t> darkestAndLit(ModelShadowGame& game, double seconds)
{
    game.frameAfter(seconds);
    int32_t darkest = 3 * 255;
    for (int32_t y = AROUND_TOP; y < AROUND_BOTTOM; y += 2)
        for (int32_t x = AROUND_LEFT; x < AROUND_RIGHT; x += 2)
            darkest = std::min(darkest, brightness(game.pixel(x, y)));
    const int32_t lit = brightness(game.pixel(LIT_X, LIT_Y));
    game.endFrame();
    return {darkest, lit};
}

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
    (void)darkestAndLit(game, 0.0); // the meshes reach the device at their first draw
    // Before the light's item faded in the floor round the box is as lit
    // as the far floor (the box is drawn in the floor's colour).
    const auto [before, litBefore] = darkestAndLit(game, 0.0);
    const auto [shadowed, lit] = darkestAndLit(game, 2.0);
    const SceneShadows& shadows = *game.scene->shadows();
    ASSERT_EQ(shadows.casters().size(), 1u);
    EXPECT_EQ(shadows.casters()[0].items.size(), 1u);
    EXPECT_GT(litBefore, 150);
    EXPECT_GT(before, litBefore * 9 / 10);
    EXPECT_LT(shadowed, lit / 3) << "in the shadow " << shadowed << ", beside it " << lit;
}

} // namespace model_shadow_pixels
} // namespace kv
