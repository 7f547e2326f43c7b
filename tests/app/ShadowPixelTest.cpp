// The scene's shadows drawn by OpenGL on Mesa's software rasterizer: the
// debug scene's cube, lit by its light, casts its shadow onto the water
// model under it; a soft shadow's edge fades where a hard one steps; a scene
// whose data places the cube and the sea draws the same.
#include "core/time/CurrentTime.h"
#include "kvimage/ImageWriter.h"
#include "kvimage/TextureFixtures.h"
#include "kvscene/SceneFileWriter.h"
#include "platform/gfx/GfxBackends.h"
#include "app/HeadlessRender.h"
#include "render/device/DeviceFixture.h"
#include "render/pass/shadow/SceneShadows.h"
#include "scene/ObjectRepository.h"
#include "scene/Scene.h"
#include "scene/SceneDataRegistry.h"
#include "scene/kinds/SceneDataManager.h"
#include "scene/kinds/SceneKindFactory.h"
#include "support/GlTestDevice.h"
#include "support/PackageGame.h"
#include "support/SampleData.h"
#include "support/ScopedEnvironment.h"
#include "support/StreamBytes.h"
#include "ui/StillFrameCore.h"
#include "support/SceneResources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace kv {
namespace {

using namespace platform;

constexpr int32_t SHADOW_VIEW_WIDTH = 400;
constexpr int32_t SHADOW_VIEW_HEIGHT = 300;
// A plain lit material of one white texture.
constexpr const char* PLAIN_MATERIAL = "type 6\ndiffuse plain\n";

// The scene data that places the cube over the water.
constexpr const char* CUBE_AND_SEA_SCENE = "scene lighthouse\nmodel cube cube 0 0 0\nmodel sea sea 0 0 0\n";

// The scene "lighthouse" whose data (`sceneSource`, written by kvscene's
// writer) places the sample's cube and water meshes, both of the plain
// material, over the headless GL device with the shader package; without
// data it is a debug scene.
struct ShadowGame {
    test::ScopedEnvironment environment;
    test::PackageGame game {"[data#.pak]\n.dds >> textures\nscene.ms4 >> scenes\n"};
    // The scene code's managers, as the game's render core has them.
    SceneKindFactory sceneKinds;
    test::FakeRenderHost host{&sceneKinds};
    VideoCore video;
    std::unique_ptr<RenderCore> render;
    std::unique_ptr<SceneDataRegistry> registry;
    test::SceneResources lights{{"lighthouse"}};
    ObjectRepository objects;
    Scene* scene = nullptr;
    const char* sceneSource = CUBE_AND_SEA_SCENE;

    // A small shadow target keeps the software rasterizer quick.
    explicit ShadowGame(const std::string& shadowSettings =
                            "[shadow]\nshadow_texture_max_width = 256\nshadow_texture_max_height = 256\n")
    {
        environment.set("LIBGL_ALWAYS_SOFTWARE", "1").set("LP_NUM_THREADS", "2");
        game.loose("textures/plain.dds", ddsPicture(solidPicture(16, 16, 0xFFFFFFFF), true));
        host.files["mesh/cube.kvms"] = test::sampleMeshChunk("cube");
        host.files["mesh/sea.kvms"] = test::sampleMeshChunk("sea");
        host.files["mesh/cube.kvmat"] = test::storedMaterial(PLAIN_MATERIAL);
        host.files["mesh/sea.kvmat"] = test::storedMaterial(PLAIN_MATERIAL);
        host.settings = test::iniFrom(shadowSettings);
        host.cameraMode = RENDER_CAMERA_MODE_3D;
    }
    bool start(int32_t shadows)
    {
        if (sceneSource) {
            SceneSourceResult compiled = compileSceneSource(sceneSource);
            game.loose("scenes/lighthouse.ms4", test::contentsOf(compiled.bytes));
        }
        if (!game.build())
            return false;
        std::filesystem::copy_file(KV_SHADER_PACKAGE, game.bin() + "/shaders.0050");
        host.paths.initialize({game.bin() + "/quorel", game.dir.file("share"), false});
        if (!host.database.initialize())
            return false;
        if (!test::startHeadlessRender(video, host, render, SHADOW_VIEW_WIDTH, SHADOW_VIEW_HEIGHT,
                [&](VideoSettings& settings) {
                    settings.details = 2;
                    settings.quality = 2;
                    settings.shadows = shadows;
                }))
            return false;
        objects.setRenderer(render.get());
        objects.setLightSets(lights.get());
        registry = std::make_unique<SceneDataRegistry>(render->queue());
        objects.setSceneData(sceneKinds.scenes(), nullptr, registry.get());
        scene = objects.scene(objects.createScene("lighthouse"));
        if (!scene)
            return false;
        host.scene = scene;
        // The cube and the sea, or nothing for a debug scene.
        return scene->initialize() && scene->push() && scene->renderModelCount() == (sceneSource ? 2 : 0);
    }
    // One frame after `seconds` of game time; the back buffer is left to read.
    void frameAfter(double seconds)
    {
        CurrentTime time;
        time.game.delta = seconds;
        (void)scene->simulate(time, 0);
        (void)scene->update(time, 0);
        ASSERT_TRUE(render->renderFrame());
        ASSERT_TRUE(video.device().suspendScene());
    }
    void endFrame() { ASSERT_TRUE(video.device().endScene()); }
    uint32_t pixel(int32_t x, int32_t y)
    {
        GfxDevice& gfx = *video.device().gfxDevice();
        return test::readPixel(gfx, gfx.backBuffer(), x, y);
    }
    ~ShadowGame()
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

int32_t brightness(uint32_t colour)
{
    return static_cast<int32_t>(((colour >> 16) & 0xFF) + ((colour >> 8) & 0xFF) + (colour & 0xFF));
}

// The row across the shadow's edge, behind the cube, on the picture's left
// (the camera looks along +z, so the world's +x is on the left).
constexpr int32_t EDGE_ROW = 225;
constexpr int32_t IN_SHADOW = 99;
constexpr int32_t LIT_FLOOR = 299;
// Where the row crosses from the shadow (right) to the lit floor (left),
// short of the floor's far end.
constexpr int32_t EDGE_FROM = 109;
constexpr int32_t EDGE_TO = 44;

// The brightness of the floor along the edge row, from the shadow to the lit
// floor, after the shadow faded in.
std::vector<int32_t> edgeRow(ShadowGame& game)
{
    game.frameAfter(0.0); // the meshes reach the device at their first draw
    game.endFrame();
    game.frameAfter(2.0);
    std::vector<int32_t> row;
    for (int32_t x = EDGE_FROM; x > EDGE_TO; --x)
        row.push_back(brightness(game.pixel(x, EDGE_ROW)));
    game.endFrame();
    return row;
}

TEST(ShadowPixels, TheFloorIsDarkerUnderTheCubesShadow)
{
    ShadowGame game;
    ASSERT_TRUE(game.start(1)) << game.game.log->lastText();
    game.frameAfter(0.0);
    game.endFrame();
    // Before the light's item faded in the floor is lit on both sides.
    game.frameAfter(0.0);
    const int32_t litInside = brightness(game.pixel(IN_SHADOW, EDGE_ROW));
    game.endFrame();
    game.frameAfter(2.0);
    const int32_t shadowed = brightness(game.pixel(IN_SHADOW, EDGE_ROW));
    const int32_t outside = brightness(game.pixel(LIT_FLOOR, EDGE_ROW));
    game.endFrame();
    EXPECT_GT(litInside, 120);
    EXPECT_GT(outside, 120);
    EXPECT_LT(shadowed, outside / 4);
    const SceneShadows& shadows = *game.scene->shadows();
    ASSERT_EQ(shadows.casters().size(), 1u);
    ASSERT_EQ(shadows.casters()[0].items.size(), 1u);
    EXPECT_FLOAT_EQ(shadows.casters()[0].items[0].weight, 1.0f);
}

TEST(ShadowPixels, ASoftShadowsEdgeIsAGradientWhereAHardOneSteps)
{
    // Pixels between a fifth and four fifths of the way from the shadow at
    // its edge to the lit floor. The shadow itself lightens away from the
    // light, so its darkness is taken a few pixels short of the edge.
    const auto between = [](const std::vector<int32_t>& row) {
        const int32_t lit = *std::max_element(row.begin(), row.end());
        const int32_t middle = (*std::min_element(row.begin(), row.end()) + lit) / 2;
        const auto edge = std::find_if(row.begin(), row.end(), [middle](int32_t value) { return value > middle; });
        const int32_t dark = *(edge - std::min<std::ptrdiff_t>(6, edge - row.begin()));
        int32_t count = 0;
        for (const int32_t value : row)
            count += value > dark + (lit - dark) / 5 && value < lit - (lit - dark) / 5 ? 1 : 0;
        return count;
    };
    int32_t hard = 0;
    {
        ShadowGame game;
        ASSERT_TRUE(game.start(1)) << game.game.log->lastText();
        hard = between(edgeRow(game));
    }
    int32_t soft = 0;
    {
        ShadowGame game;
        ASSERT_TRUE(game.start(2)) << game.game.log->lastText();
        soft = between(edgeRow(game));
    }
    EXPECT_LE(hard, 3) << "a step";
    EXPECT_GE(soft, hard + 6) << "a gradient";
}

TEST(ShadowPixels, OnlyTheScenesDataPlacesTheCubeAndTheSeaThatCastAndReceive)
{
    const auto spread = [](const std::vector<int32_t>& row) {
        return *std::max_element(row.begin(), row.end()) - *std::min_element(row.begin(), row.end());
    };
    std::vector<int32_t> dataRow;
    {
        ShadowGame game;
        ASSERT_TRUE(game.start(1)) << game.game.log->lastText();
        EXPECT_FALSE(game.scene->isDebugScene());
        EXPECT_EQ(game.scene->findModel("lamp"), nullptr);
        // Its data entry's context is in the queue while it is pushed.
        EXPECT_NE(game.registry->contextOf(*game.scene->sceneData()), nullptr);
        dataRow = edgeRow(game);
    }
    // The row crosses the shadow's edge.
    EXPECT_GT(spread(dataRow), 100);
    // Without data: no models, no light, nothing drawn; the row is the
    // clear colour alone.
    ShadowGame game;
    game.sceneSource = nullptr;
    ASSERT_TRUE(game.start(1)) << game.game.log->lastText();
    EXPECT_TRUE(game.scene->isDebugScene());
    EXPECT_EQ(game.scene->modelCount(), 0);
    EXPECT_EQ(game.scene->lightCount(), 0);
    EXPECT_TRUE(game.scene->shadows()->casters().empty());
    EXPECT_LE(spread(edgeRow(game)), 2);
}

} // namespace
} // namespace kv
