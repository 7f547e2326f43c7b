// The rain map generator over a data scene drawn by OpenGL on Mesa's
// software rasterizer: the sea's model draws itself into the orthographic
// pass with the rain-map programs of the default shader package, and the
// tracer reads the sea's height back where the sea lies and nothing beside
// it; the scene's generation runs to its end and refuses the write.
#include "app/GameMeshRuntime.h"
#include "app/HeadlessRender.h"
#include "core/log/Logger.h"
#include "core/resource/ResourceEntry.h"
#include "core/resource/ResourceManagerCore.h"
#include "core/stream/MemoryStream.h"
#include "kvimage/ImageWriter.h"
#include "kvimage/TextureFixtures.h"
#include "kvscene/SceneFileWriter.h"
#include "model/Model.h"
#include "model/data/ModelFiles.h"
#include "render/device/DeviceFixture.h"
#include "render/pass/batch/RenderSharedObjects.h"
#include "scene/FakeSceneHost.h"
#include "scene/ObjectRepository.h"
#include "scene/Scene.h"
#include "scene/SceneDataRegistry.h"
#include "scene/kinds/KvRainMapData.h"
#include "scene/kinds/RainMapRenderTarget.h"
#include "scene/kinds/RainMapTracer.h"
#include "scene/kinds/SceneDataManager.h"
#include "scene/kinds/SceneKindFactory.h"
#include "support/LoggedTexts.h"
#include "support/PackageGame.h"
#include "support/SceneResources.h"
#include "support/ScopedEnvironment.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

namespace kv {
namespace {

// A sea like the sample's: its water lies 1.2 below the origin, over x -3..3
// and z -1..5, in a plain lit material.
constexpr const char* RAIN_SEA_SOURCE = "element water receives\nmaterial kind 6 texture white weight 1\n"
                                        "lod 0 plane 6 6 at 0 -1.2 2\nlod 1 plane 6 6 at 0 -1.2 2\n"
                                        "lod 2 plane 6 6 at 0 -1.2 2\n";
// The model stands at the scene's origin, so heights and bounds of the model source are world
// values too: the water's -1.2 needs no offset to be compared with what the tracer reads.
constexpr const char* RAIN_SEA_SCENE = "scene lighthouse\nmodel sea sea 0 0 0\n";
constexpr float RAIN_SEA_LEVEL = -1.2f;

// A whole game over one data scene: start() builds it step by step and stops at the first failure,
// and the destructor undoes however much of it was reached. Members are declared in the order they
// depend on each other, so sceneKinds stands before the host that keeps a pointer to it.
struct RainSeaGame {
    test::ScopedEnvironment environment;
    test::PackageGame game {"[data#.pak]\n.dds >> textures\nscene.ms4 >> scenes\nmodel.mh4 >> models\n"
                            "model.mx4 >> models\n"};
    SceneKindFactory sceneKinds;
    test::FakeRenderHost host {&sceneKinds};
    VideoCore video;
    std::unique_ptr<RenderCore> render;
    std::unique_ptr<SceneDataRegistry> registry;
    test::SceneResources lightSets {{"lighthouse"}};
    test::FakeSceneHost sceneHost;
    ObjectRepository objects;
    Scene* scene = nullptr;
    bool connected = false;

    RainSeaGame()
    {
        // Set in the constructor because Mesa reads these when the GL device is made, which
        // happens later in start(): the first forces software rendering, the second limits the
        // rasterizer's threads.
        environment.set("LIBGL_ALWAYS_SOFTWARE", "1").set("LP_NUM_THREADS", "2");
        game.loose("textures/white.dds", ddsPicture(solidPicture(16, 16, 0xFFFFFFFF), true));
        test::looseModelFiles(game, {{"sea", RAIN_SEA_SOURCE}});
    }
    bool start()
    {
        // The scene is compiled from text and must be among the loose files before build() runs.
        SceneSourceResult compiled = compileSceneSource(RAIN_SEA_SCENE);
        game.loose("scenes/lighthouse.ms4", test::contentsOf(compiled.bytes));
        if (!game.build())
            return false;
        // This overload of copy_file throws instead of returning an error, also when the target
        // exists, so a failure here does not come back as false.
        std::filesystem::copy_file(KV_SHADER_PACKAGE, game.bin() + "/shaders.0050");
        host.paths.initialize({game.bin() + "/quorel", game.dir.file("share"), false});
        if (!host.database.initialize() ||
            !test::startHeadlessRender(video, host, render, 64, 64, [](VideoSettings& settings) { settings.shadows = 0; }))
            return false;
        // The sea draws through its model file's render context.
        connectMeshRuntime(*render, host.clocks);
        // Noted only once the connection is made, so that a start() that failed earlier does not
        // disconnect in the destructor.
        connected = true;
        objects.setHost(&sceneHost);
        objects.setRenderer(render.get());
        objects.setLightSets(lightSets.get());
        // Built on the render core's queue, so it can only be made after the render core and has
        // to go before it.
        registry = std::make_unique<SceneDataRegistry>(render->queue());
        objects.setSceneData(sceneKinds.scenes(), nullptr, registry.get());
        scene = objects.scene(objects.createScene("lighthouse"));
        // The loading step brings the sea's data in.
        return scene && scene->initialize() && scene->push() && render->allocateRenderData(false);
    }
    // The scene's rain header, as a package would hold it.
    bool provideRainHeader()
    {
        ResourceEntry* entry = render->sharedObjects().rainMaps().findOrCreate("lighthouse", false);
        if (!entry)
            return false;
        entry->slot().clearFlags(SLOT_UNAVAILABLE);
        // The header is written to memory and rewound, so loadHeader reads the same bytes from
        // their start.
        MemoryStream header;
        if (KvRainMapData("lighthouse").write(header, true) < 0)
            return false;
        (void)header.seek(0, STREAM_BEGIN);
        return entry->slot().loadHeader(&header);
    }
    // Takes things down in reverse: the scene is popped while its repository still holds it, then
    // the objects go, then the registry that uses the render queue, then the render core. The
    // checks cover a start() that stopped halfway.
    ~RainSeaGame()
    {
        if (scene)
            (void)scene->pop();
        objects.releaseAll();
        registry.reset();
        if (render)
            render->release();
        if (connected)
            disconnectMeshRuntime();
    }
};

TEST(RainMapScenePixels, TheSeaDrawsItsHeightIntoThePassAndTheTracerReadsItBack)
{
    RainSeaGame sea;
    ASSERT_TRUE(sea.start()) << sea.game.log->lastText();
    RainMapRenderTarget target(*sea.render);
    RainMapTracer tracer(&target);
    // -1.2 - 10 = -11.2, well under the water. The area, the target and the pass are all given
    // this same value.
    const float bottom = RAIN_SEA_LEVEL - 10.0f;
    tracer.setArea(Vector3 {}, 3.2f, 3.2f, bottom);
    target.prepare(bottom);
    ASSERT_TRUE(tracer.initialize(32, 32));
    ASSERT_TRUE(tracer.render(0.0f, 2.0f, 10.0f, 10.0f, 10.0f, bottom));
    // Both points lie over the water (x -3..3, z -1..5); the two misses below lie 1.5 outside its
    // edges, at x -4.5 and z -2.5.
    EXPECT_NEAR(tracer.heightAt(0.0f, 2.0f), RAIN_SEA_LEVEL, 0.01f);
    EXPECT_NEAR(tracer.heightAt(2.0f, 4.0f), RAIN_SEA_LEVEL, 0.01f);
    EXPECT_EQ(tracer.heightAt(-4.5f, 2.0f), RainMapTracer::NO_HIT) << "west of the sea";
    EXPECT_EQ(tracer.heightAt(0.0f, -2.5f), RainMapTracer::NO_HIT) << "north of the sea";
    tracer.release();
}

TEST(RainMapScenePixels, TheScenesGenerationRunsToItsEndAndRefusesTheWrite)
{
    RainSeaGame sea;
    ASSERT_TRUE(sea.start()) << sea.game.log->lastText();
    // Generation returns false in both runs, so the log tells them apart: here it stops for want
    // of a header, later only at opening the output file.
    EXPECT_FALSE(sea.scene->generateRainMap());
    EXPECT_EQ(test::loggedTexts(sea.game.log.get()).back(),
              "Can't generate rain map [lighthouse]: Create rain map setup file first");
    ASSERT_TRUE(sea.provideRainHeader());
    // Cleared so that the texts checked below come from the second run alone.
    sea.game.log->clear();
    EXPECT_FALSE(sea.scene->generateRainMap());
    const std::vector<std::string> texts = test::loggedTexts(sea.game.log.get());
    const auto has = [&](const std::string& text) { return std::find(texts.begin(), texts.end(), text) != texts.end(); };
    // The plane's lowest corner: 6 wide about x 0 gives -3, 6 deep about z 2 gives -1, at the
    // water's height.
    EXPECT_TRUE(has("rain_min(-3.0,-1.2,-1.0)"));
    EXPECT_TRUE(has("rain map progress = 100%"));
    EXPECT_TRUE(has("Rain map render tracer is DONE"));
    EXPECT_FALSE(has("Rain map segment [0_0] is empty"));
    EXPECT_EQ(texts.back(), "Can't open rain data [lighthouse] file [/lighthouse.raindata]");
}

} // namespace
} // namespace kv
