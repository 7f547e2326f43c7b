// A packed game with one model file, drawn by OpenGL on Mesa's software
// rasterizer: the scene "lighthouse" of its data places the model, a lamp
// of the scene's light data hangs over (or under) it, and the model draws
// through its resource's render context with the game's model wiring, lit
// by the scene's lights and light sets.
#pragma once

#include "app/GameMeshRuntime.h"
#include "app/HeadlessRender.h"
#include "core/resource/ResourceEntry.h"
#include "core/time/CurrentTime.h"
#include "kvimage/ImageWriter.h"
#include "kvimage/TextureFixtures.h"
#include "kvscene/SceneFileWriter.h"
#include "model/Model.h"
#include "model/ModelElement.h"
#include "model/ModelSettings.h"
#include "model/data/ModelFiles.h"
#include "render/device/VideoFixture.h"
#include "render/frame/ViewValues.h"
#include "scene/FakeSceneHost.h"
#include "scene/Light.h"
#include "scene/ObjectRepository.h"
#include "scene/Scene.h"
#include "scene/SceneDataRegistry.h"
#include "scene/kinds/LightDataManager.h"
#include "scene/kinds/SceneKindFactory.h"
#include "scene/light/KvLightPoint.h"
#include "support/GlTestDevice.h"
#include "support/PackageGame.h"
#include "support/SceneFiles.h"
#include "support/SceneResources.h"
#include "support/ScopedEnvironment.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace kv::test {

constexpr int32_t LIT_VIEW_WIDTH = 400;
constexpr int32_t LIT_VIEW_HEIGHT = 300;
// The light sets' dim blue-grey ambient and a neutral grey diffuse, which
// the materials double to full: the lamps light in their own colour.
constexpr const char* LIT_LIGHT_SET_SOURCE = "exterior\nambient 60 64 80\ndiffuse 128 128 128\nshadow\nsoft 1.5\n";

struct LitModelGame {
    test::ScopedEnvironment environment;
    test::PackageGame game {"[data#.pak]\n.dds >> textures\nscene.ms4 >> scenes\n"
                            "model.mh4 >> models\nmodel.mx4 >> models\n"};
    SceneKindFactory sceneKinds;
    test::FakeRenderHost host{&sceneKinds};
    VideoCore video;
    std::unique_ptr<RenderCore> render;
    std::unique_ptr<SceneDataRegistry> registry;
    test::SceneResources lightSets{{"lighthouse"}, {"lighthouse_cellar"}, {}, {}, LIT_LIGHT_SET_SOURCE};
    std::unique_ptr<LightDataManager> lights;
    test::FakeSceneHost sceneHost;
    ObjectRepository objects;
    Scene* scene = nullptr;
    bool connected = false;
    // The model the scene places first.
    std::string modelName;

    // The video settings' shadow level, and the lamp's light data flags
    // (KvLight::FLAG_SHADOW: it casts the casters' shadows), read at start.
    int32_t shadows = 0;
    uint32_t lampFlags = 0;
    // The game time each frame steps by (shadows fade in with it).
    double frameSeconds = 0.0;

    // The model file `data` written from its text form `source`; the scene
    // places it as `name` at `place`.
    LitModelGame(const std::string& name, const std::string& data, const char* source, const Vector3& place = {})
        : modelName(name)
    {
        environment.set("LIBGL_ALWAYS_SOFTWARE", "1").set("LP_NUM_THREADS", "2");
        KvModel::setKinds(&sceneModelKinds());
        // A small shadow target keeps the software rasterizer quick.
        host.settings = test::iniFrom("[shadow]\nshadow_texture_max_width = 256\nshadow_texture_max_height = 256\n");
        host.cameraMode = RENDER_CAMERA_MODE_3D;
        sceneSource = "scene lighthouse\n";
        addModel(name, data, source, place);
    }
    // One more model the scene places, before the start.
    void addModel(const std::string& name, const std::string& data, const char* source, const Vector3& place)
    {
        std::unique_ptr<KvModelDefault> model = test::modelFromSource(source);
        if (model) {
            std::unique_ptr<test::ModelFileBytes> files = test::writeModelFileBytes(*model);
            game.loose("models/" + data + ".mh4", test::contentsOf(files->header));
            game.loose("models/" + data + ".mx4", test::contentsOf(files->data));
        }
        std::ostringstream line;
        line.imbue(std::locale::classic());
        line << "model " << name << " " << data << " " << place.x << " " << place.y << " " << place.z << "\n";
        sceneSource += line.str();
    }
    // Packs the game, opens the device at `details` and pushes the scene.
    // A point lamp of the light data stands at `lampPlace`, bound to
    // `lampSet` at every time of day; no lamp without a set.
    bool start(int32_t details, const Vector3& lampPlace, const char* lampSet, float lampRadius = 50.0f)
    {
        SceneSourceResult compiled = compileSceneSource(sceneSource);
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
                    settings.shadows = shadows;
                }))
            return false;
        connectMeshRuntime(*render, host.clocks);
        connected = true;
        lights = std::make_unique<LightDataManager>(host.resources);
        KvLight_POINT lamp;
        lamp.setRadius(lampRadius);
        lamp.flags |= lampFlags;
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
        const PoseMatrix placement = PoseMatrix::translation(lampPlace);
        if (!scene->initialize() || (lampSet && !scene->addLight("lighthouse.lamp", "lamp", &placement)))
            return false;
        // The game's loading step reads and allocates the model data the
        // scene's models hold before the scene is pushed.
        return render->allocateRenderData(false) && scene->push() && model() && model()->resourceEntry();
    }
    // The frame's pixels at `points`, in the second frame (the model's
    // lights and light set are chosen in the first).
    std::vector<uint32_t> pixels(const std::vector<std::pair<int32_t, int32_t>>& points)
    {
        std::vector<uint32_t> colours;
        for (int32_t frame = 0; frame < 2; ++frame) {
            CurrentTime time;
            time.game.delta = frameSeconds;
            (void)scene->simulate(time, 0);
            (void)scene->update(time, 0);
            (void)scene->renderUpdate(time, 0);
            EXPECT_TRUE(render->renderFrame());
            EXPECT_TRUE(video.device().suspendScene());
            platform::GfxDevice& gfx = *video.device().gfxDevice();
            colours.clear();
            for (const auto& [x, y] : points)
                colours.push_back(test::readPixel(gfx, gfx.backBuffer(), x, y));
            EXPECT_TRUE(video.device().endScene());
        }
        return colours;
    }
    uint32_t pixel(int32_t x, int32_t y) { return pixels({{x, y}})[0]; }
    Model* model() const { return scene ? scene->findModel(modelName.c_str()) : nullptr; }
    // The model's first element: what it draws with.
    const ModelElement* element() const
    {
        const Model* placed = model();
        return placed && placed->elementCount() > 0 ? &placed->element(0) : nullptr;
    }
    ~LitModelGame()
    {
        if (scene)
            (void)scene->pop();
        host.scene = nullptr;
        objects.releaseAll();
        registry.reset();
        if (render)
            render->release();
        if (connected)
            disconnectMeshRuntime();
        modelSettings() = ModelSettings {};
        KvModel::setKinds(nullptr);
    }

private:
    std::string sceneSource;
};

inline int32_t colourChannel(uint32_t colour, int32_t shift)
{
    return static_cast<int32_t>((colour >> shift) & 0xFF);
}

} // namespace kv::test
