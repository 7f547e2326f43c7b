// The scene's lights and light sets reaching drawn models, drawn by OpenGL
// on Mesa's software rasterizer: the water floor of a data scene, lit by a
// lamp of the scene's light data. A face turned away from the lamp shows
// the light set's ambient colour (not black); a face towards it is
// brighter; a lamp bound to another light set does not reach the floor; the
// view's fog (what the sky writes) reaches the floor's material.
#include "core/time/CurrentTime.h"
#include "kvimage/ImageWriter.h"
#include "kvimage/TextureFixtures.h"
#include "kvscene/SceneFileWriter.h"
#include "platform/gfx/GfxBackends.h"
#include "app/HeadlessRender.h"
#include "model/Model.h"
#include "model/ChunkModelContext.h"
#include "render/device/DeviceFixture.h"
#include "render/frame/ViewValues.h"
#include "scene/Light.h"
#include "scene/ObjectRepository.h"
#include "scene/Scene.h"
#include "scene/SceneDataRegistry.h"
#include "scene/FakeSceneHost.h"
#include "scene/kinds/LightDataManager.h"
#include "scene/kinds/SceneDataManager.h"
#include "scene/kinds/SceneKindFactory.h"
#include "scene/light/KvLightPoint.h"
#include "support/GlTestDevice.h"
#include "support/PackageGame.h"
#include "support/SampleData.h"
#include "support/SceneFiles.h"
#include "support/SceneResources.h"
#include "support/ScopedEnvironment.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace kv {
namespace {

using namespace platform;

constexpr int32_t LIT_VIEW_WIDTH = 400;
constexpr int32_t LIT_VIEW_HEIGHT = 300;
// A plain lit exterior material of one white texture.
constexpr const char* WHITE_MATERIAL = "type 6\ndiffuse white\n";
constexpr const char* FLOOR_SCENE = "scene lighthouse\nmodel sea sea 0 0 0\n";
// A point on the floor, in front of the camera.
constexpr int32_t FLOOR_X = 200;
constexpr int32_t FLOOR_Y = 250;

struct LitFloorGame {
    test::ScopedEnvironment environment;
    test::PackageGame game {"[data#.pak]\n.dds >> textures\nscene.ms4 >> scenes\n"};
    SceneKindFactory sceneKinds;
    test::FakeRenderHost host{&sceneKinds};
    VideoCore video;
    std::unique_ptr<RenderCore> render;
    std::unique_ptr<SceneDataRegistry> registry;
    test::SceneResources lightSets{{"lighthouse"}, {"lighthouse_cellar"}};
    std::unique_ptr<LightDataManager> lights;
    test::FakeSceneHost sceneHost;
    ObjectRepository objects;
    Scene* scene = nullptr;

    LitFloorGame()
    {
        environment.set("LIBGL_ALWAYS_SOFTWARE", "1").set("LP_NUM_THREADS", "2");
        game.loose("textures/white.dds", ddsPicture(solidPicture(16, 16, 0xFFFFFFFF), true));
        host.files["mesh/sea.kvms"] = test::sampleMeshChunk("sea");
        host.files["mesh/sea.kvmat"] = test::storedMaterial(WHITE_MATERIAL);
        host.cameraMode = RENDER_CAMERA_MODE_3D;
    }
    // The lamp of the light data stands at `lampHeight` over the floor's
    // origin, bound to `lampSet` at every time of day; no lamp without a set.
    bool start(int32_t details, float lampHeight, const char* lampSet)
    {
        SceneSourceResult compiled = compileSceneSource(FLOOR_SCENE);
        game.loose("scenes/lighthouse.ms4", test::contentsOf(compiled.bytes));
        if (!game.build())
            return false;
        std::filesystem::copy_file(KV_SHADER_PACKAGE, game.bin() + "/shaders.0050");
        host.paths.initialize({game.bin() + "/quorel", game.dir.file("share"), false});
        if (!host.database.initialize())
            return false;
        if (!test::startHeadlessRender(video, host, render, LIT_VIEW_WIDTH, LIT_VIEW_HEIGHT,
                [&](VideoSettings& settings) {
                    settings.details = details;
                    settings.quality = 2;
                    settings.shadows = 0;
                }))
            return false;
        lights = std::make_unique<LightDataManager>(host.resources);
        KvLight_POINT lamp;
        lamp.setRadius(50.0f);
        if (lampSet)
            lamp.lightSetNames = {lampSet, lampSet, lampSet, lampSet};
        if (!lights->adoptLight("lighthouse.lamp", lamp))
            return false;
        sceneHost.lights = lights.get();
        objects.setHost(&sceneHost);
        objects.setRenderer(render.get());
        objects.setLightSets(lightSets.get());
        registry = std::make_unique<SceneDataRegistry>(render->queue());
        objects.setSceneData(sceneKinds.scenes(), nullptr, registry.get());
        scene = objects.scene(objects.createScene("lighthouse"));
        if (!scene)
            return false;
        host.scene = scene;
        const PoseMatrix placement = PoseMatrix::translation({0.0f, lampHeight, 0.0f});
        if (!scene->initialize() || (lampSet && !scene->addLight("lighthouse.lamp", "lamp", &placement)))
            return false;
        return scene->push() && scene->renderModelCount() == 1;
    }
    // The floor's colour in the second frame (the mesh reaches the device
    // at the first).
    uint32_t floorColour()
    {
        uint32_t colour = 0;
        for (int32_t frame = 0; frame < 2; ++frame) {
            CurrentTime time;
            (void)scene->simulate(time, 0);
            (void)scene->update(time, 0);
            (void)scene->renderUpdate(time, 0);
            EXPECT_TRUE(render->renderFrame());
            EXPECT_TRUE(video.device().suspendScene());
            GfxDevice& gfx = *video.device().gfxDevice();
            colour = test::readPixel(gfx, gfx.backBuffer(), FLOOR_X, FLOOR_Y);
            EXPECT_TRUE(video.device().endScene());
        }
        return colour;
    }
    const ChunkModelContext* floor() const
    {
        const Model* sea = scene->findModel("sea");
        return sea ? sea->chunkContext : nullptr;
    }
    ~LitFloorGame()
    {
        if (scene)
            (void)scene->pop();
        host.scene = nullptr;
        objects.releaseAll();
        registry.reset();
        if (render)
            render->release();
    }
};

int32_t channel(uint32_t colour, int32_t shift)
{
    return static_cast<int32_t>((colour >> shift) & 0xFF);
}

// The test light set's exterior ambient (60, 64, 80) out of 255, doubled as
// the materials take it, on a white texture.
void expectLightSetAmbient(uint32_t colour)
{
    constexpr int32_t TOLERANCE = 4;
    EXPECT_NEAR(channel(colour, 16), 120, TOLERANCE) << std::hex << colour;
    EXPECT_NEAR(channel(colour, 8), 128, TOLERANCE) << std::hex << colour;
    EXPECT_NEAR(channel(colour, 0), 160, TOLERANCE) << std::hex << colour;
}

TEST(ModelLightPixels, AFaceTurnedAwayFromTheLampShowsTheLightSetsAmbient)
{
    LitFloorGame game;
    ASSERT_TRUE(game.start(2, -3.0f, "lighthouse_default"));
    const uint32_t colour = game.floorColour();
    ASSERT_NE(game.floor(), nullptr);
    EXPECT_EQ(game.floor()->lights().size(), 1u) << "the lamp reaches the floor, from below";
    expectLightSetAmbient(colour);
}

TEST(ModelLightPixels, AFaceTowardsTheLampIsBrighterThanTheAmbient)
{
    LitFloorGame game;
    ASSERT_TRUE(game.start(2, 3.0f, "lighthouse_default"));
    const uint32_t colour = game.floorColour();
    EXPECT_GT(channel(colour, 16), 120 + 20) << std::hex << colour;
}

TEST(ModelLightPixels, ALampOfAnotherLightSetDoesNotReachTheFloor)
{
    LitFloorGame game;
    ASSERT_TRUE(game.start(2, 3.0f, "lighthouse_cellar"));
    const uint32_t colour = game.floorColour();
    ASSERT_NE(game.floor(), nullptr);
    EXPECT_TRUE(game.floor()->lights().empty());
    expectLightSetAmbient(colour);
}

TEST(ModelLightPixels, WhileNoLightOfTheSceneHasDataTheFloorTakesTheDebugLight)
{
    LitFloorGame game;
    ASSERT_TRUE(game.start(2, 0.0f, nullptr));
    (void)game.floorColour();
    ASSERT_NE(game.floor(), nullptr);
    ASSERT_EQ(game.floor()->lights().size(), 1u);
    EXPECT_EQ(game.floor()->lights()[0], &game.scene->light());
    ASSERT_TRUE(game.floor()->lightSet().has_value());
    EXPECT_EQ(game.floor()->lightSet()->nameView(), "lighthouse_default");
}

TEST(ModelLightPixels, OnTheFixedPipelineAFaceTurnedAwayShowsTheLightSetsAmbient)
{
    LitFloorGame game;
    ASSERT_TRUE(game.start(0, -3.0f, "lighthouse_default"));
    expectLightSetAmbient(game.floorColour());
}

TEST(ModelLightPixels, TheViewsFogReachesTheFloorOnBothPaths)
{
    for (const int32_t details : {2, 0}) {
        SCOPED_TRACE(details);
        LitFloorGame game;
        // Fogged from a hundredth of a unit on: the whole floor takes the
        // horizon's colour.
        game.host.views[VIEW_FOG_NEAR] = 0.0f;
        game.host.views[VIEW_FOG_FAR] = 0.01f;
        game.host.views[VIEW_HORIZON] = 0.2f;
        game.host.views[VIEW_HORIZON + 1] = 0.6f;
        game.host.views[VIEW_HORIZON + 2] = 0.4f;
        ASSERT_TRUE(game.start(details, 3.0f, "lighthouse_default"));
        const uint32_t colour = game.floorColour();
        constexpr int32_t TOLERANCE = 3;
        EXPECT_NEAR(channel(colour, 16), 51, TOLERANCE) << std::hex << colour;
        EXPECT_NEAR(channel(colour, 8), 153, TOLERANCE) << std::hex << colour;
        EXPECT_NEAR(channel(colour, 0), 102, TOLERANCE) << std::hex << colour;
    }
}

TEST(ModelLightPixels, TheFloorTakesTheLampsOfItsLightSetThatReachItsPlace)
{
    const struct {
        const char* what;
        float lampHeight;
        const char* lampSet;
        bool hidden;
        size_t lights;
    } cases[] = {
        {"its set, in reach", 3.0f, "lighthouse_default", false, 1},
        {"another set", 3.0f, "lighthouse_cellar", false, 0},
        {"its set, out of reach", 80.0f, "lighthouse_default", false, 0},
        {"hidden", 3.0f, "lighthouse_default", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LitFloorGame game;
        ASSERT_TRUE(game.start(2, c.lampHeight, c.lampSet));
        if (c.hidden)
            game.scene->findLight("lamp")->hide();
        (void)game.floorColour();
        ASSERT_NE(game.floor(), nullptr);
        EXPECT_EQ(game.floor()->lights().size(), c.lights);
        const Light* lamp = game.scene->findLight("lamp");
        ASSERT_NE(lamp, nullptr);
        EXPECT_TRUE(lamp->registered()) << "pushed with its scene";
        if (c.lights == 1) {
            EXPECT_EQ(game.floor()->lights()[0], &lamp->element());
        }
    }
}

} // namespace
} // namespace kv
