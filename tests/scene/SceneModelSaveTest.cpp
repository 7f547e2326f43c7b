// A scene whose data places a lantern (a light and a smoke effect from its
// model data) and a crate, on a render core over the null device, saved and
// restored: the restored scene has as many lights and particles as the saved
// one (the restore makes none twice and loses none), the lantern's links
// find its light and its smoke again, and saving the restored scene writes
// its models' records as they were first saved.
#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"
#include "model/Model.h"
#include "model/ModelSettings.h"
#include "model/data/ModelFiles.h"
#include "scene/Light.h"
#include "scene/ObjectRepository.h"
#include "scene/Particle.h"
#include "scene/SavedSceneFactory.h"
#include "scene/Scene.h"
#include "scene/SceneDeviceFixture.h"
#include "support/SceneResources.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

class SceneModelSaveTest : public testing::Test, protected test::SceneDeviceFixture {
protected:
    void SetUp() override
    {
        // Model files carry the scene's light records.
        KvModel::setKinds(&sceneModelKinds());
        ASSERT_TRUE(makeDevice(windowed(160, 120)) && render.initialize() && render.allocate_device());
        // The elements' materials allocate through the render core's textures.
        modelSettings().textures = &render.textures();
        modelSettings().materialVideo = [this] { return MaterialVideo::of(render.video().currentSettings()); };
        for (const auto& [name, source] : {std::pair {"lantern", test::LANTERN_LIKE_SOURCE},
                 std::pair {"crate", test::CRATE_LIKE_SOURCE}}) {
            std::unique_ptr<KvModelDefault> model = test::modelFromSource(source);
            ASSERT_TRUE(model) << name;
            std::unique_ptr<test::ModelFileBytes> files = test::writeModelFileBytes(*model);
            ASSERT_NE(provideModel(name, test::contentsOf(files->header)), nullptr) << name;
        }
        ASSERT_NE(provideEffect("lighthouse_smoke", "effect lighthouse_smoke\ntype system\nlayer puff\n"
                                                    "  material diffuse procwhitemap\n"),
            nullptr);
        for (ObjectRepository* each : {&objects, &loaded}) {
            each->setRenderer(&render);
            each->setLightSets(resources.get());
            each->setSceneData(resources.scenes(), resources.skies(), nullptr);
        }
    }
    void TearDown() override
    {
        host.scene = nullptr;
        objects.releaseAll();
        loaded.releaseAll();
        modelSettings() = ModelSettings {};
        KvModel::setKinds(nullptr);
    }
    std::string saved(ObjectRepository& repository)
    {
        MemoryStream out;
        EXPECT_GT(repository.write(out), 0);
        return test::contentsOf(out);
    }
    // The object a link names in `repository`, when it is of class T.
    template <class T>
    static T* resolved(ObjectRepository& repository, GameObjectLink link)
    {
        return dynamic_cast<T*>(repository.object(static_cast<int32_t>(link.index())));
    }

    test::SceneResources resources{{"harbour"}, {},
        {{"harbour", "scene harbour\nmodel lantern lantern 2.5 0 2.5\nmodel crate_01 crate 3 0 2\n"}}};
    ObjectRepository objects;
    ObjectRepository loaded;
};

TEST_F(SceneModelSaveTest, TheRestoredSceneHasTheSameLightsAndParticlesAndSavesTheSameRecords)
{
    Scene* scene = objects.scene(objects.createScene("harbour"));
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->initialize());
    ASSERT_TRUE(scene->push());
    const Model* lantern = scene->findModel("lantern");
    ASSERT_NE(lantern, nullptr);
    ASSERT_NE(scene->findModel("crate_01"), nullptr);
    ASSERT_EQ(lantern->lights.size(), 1u);
    ASSERT_EQ(lantern->particles.size(), 1u);
    ASSERT_NE(scene->findLight("lantern.lamp"), nullptr);
    ASSERT_NE(scene->findParticle("lantern.smoke"), nullptr);
    const std::vector<GameObjectLink> lights = scene->lightLinks();
    const std::vector<GameObjectLink> particles = scene->particleLinks();
    const std::vector<GameObjectLink> lanternLights = lantern->lights;
    const std::vector<GameObjectLink> lanternParticles = lantern->particles;
    frameAndStep(*scene, 0.0);
    std::vector<std::string> summaries;
    for (const char* name : {"lantern", "crate_01"})
        summaries.push_back(scene->findModel(name)->recordSummary());
    const std::string first = saved(objects);
    // The game pops the scene it leaves; both repositories share the render
    // core.
    ASSERT_TRUE(scene->pop());

    MemoryStream in = test::memoryStreamOf(first);
    test::SavedSceneFactory factory(loaded);
    ASSERT_GT(loaded.read(in, factory), 0);
    Scene* again = loaded.scene(scene->selfLink());
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(again->push());
    frameAndStep(*again, 0.0);

    EXPECT_EQ(again->lightLinks(), lights) << "each light once, under its saved link";
    EXPECT_EQ(again->particleLinks(), particles) << "each particle once, under its saved link";
    const Model* back = again->findModel("lantern");
    ASSERT_NE(back, nullptr);
    ASSERT_NE(again->findModel("crate_01"), nullptr);
    EXPECT_EQ(back->lights, lanternLights);
    EXPECT_EQ(back->particles, lanternParticles);
    for (const GameObjectLink link : back->lights) {
        const Light* light = resolved<Light>(loaded, link);
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->name(), "lantern.lamp");
    }
    for (const GameObjectLink link : back->particles) {
        const Particle* particle = resolved<Particle>(loaded, link);
        ASSERT_NE(particle, nullptr);
        EXPECT_EQ(particle->name(), "lantern.smoke");
    }

    // Saved again, the same objects write records of the same sizes, and the
    // models the same records but for the bits a read sets itself. Byte for
    // byte the saves still differ in two places: the scene's mark to read
    // its path grid again stays until the scene first asks for its grid (a
    // game's scene does a second after it is shown); and the smoke is saved
    // where it hangs on the lantern, 0.32 above it, while the first scene
    // saved it at the lantern's own place, its link not yet followed.
    const std::string second = saved(loaded);
    EXPECT_EQ(second.size(), first.size());
    std::vector<std::string> restoredSummaries;
    for (const char* name : {"lantern", "crate_01"})
        restoredSummaries.push_back(again->findModel(name)->recordSummary());
    EXPECT_EQ(restoredSummaries, summaries);
}

} // namespace
} // namespace kv
