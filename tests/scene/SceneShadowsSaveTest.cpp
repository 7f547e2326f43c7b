// A scene's shadows on a render core over the null device: pushed in a game
// with model files of the cube and the water, the cube casts from the
// scene's light onto the water model; a saved game brings the same shadows
// back after its first step, without registering anything twice.
#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"
#include "core/time/CurrentTime.h"
#include "model/Model.h"
#include "model/ModelSettings.h"
#include "model/data/ModelFiles.h"
#include "scene/SceneDeviceFixture.h"
#include "render/pass/shadow/SceneShadows.h"
#include "scene/Light.h"
#include "scene/ObjectRepository.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "support/PackageGame.h"
#include "support/StreamBytes.h"
#include "scene/SavedSceneFactory.h"
#include "support/SceneResources.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// A cube whose element casts shadows and a water plane whose element
// receives them.
constexpr const char* CUBE_SOURCE = "element body casts\nmaterial kind 6 texture procwhitemap weight 1\n"
                                    "lod 0 box 1.4 1.4 1.4\nlod 1 box 1.4 1.4 1.4\nlod 2 box 1.4 1.4 1.4\n";
constexpr const char* SEA_SOURCE = "element water receives\nmaterial kind 6 texture procwhitemap weight 1\n"
                                   "lod 0 plane 6 6 at 0 -1.2 2\nlod 1 plane 6 6 at 0 -1.2 2\n"
                                   "lod 2 plane 6 6 at 0 -1.2 2\n";

class SceneShadowsSaveTest : public testing::Test, protected test::SceneDeviceFixture {
protected:
    // The game's model files, `withSea` the water's too; its packages are
    // open before a scene makes its models.
    void openGame(bool withSea)
    {
        test::looseModelFiles(game, {{"cube", CUBE_SOURCE}});
        if (withSea)
            test::looseModelFiles(game, {{"sea", SEA_SOURCE}});
        ASSERT_TRUE(game.build());
        host.paths.initialize({game.bin() + "/quorel", game.dir.file("share"), false});
        ASSERT_TRUE(host.database.initialize());
        modelSettings().textures = &render.textures();
        modelSettings().materialVideo = [this] { return MaterialVideo::of(render.video().currentSettings()); };
        modelSettings().renderQueue = &render.queue();
    }
    void SetUp() override
    {
        host.cameraMode = RENDER_CAMERA_MODE_3D;
        VideoSettings settings = windowed(320, 240);
        settings.details = 2;
        settings.shadows = 1;
        ASSERT_TRUE(makeDevice(settings) && render.initialize() && render.allocate_device());
        objects.setRenderer(&render);
        for (ObjectRepository* each : {&objects, &loaded}) {
            each->setLightSets(lights.get());
            each->setSceneData(lights.scenes(), lights.skies(), nullptr);
        }
        loaded.setRenderer(&render);
    }
    void TearDown() override
    {
        host.scene = nullptr;
        objects.releaseAll();
        loaded.releaseAll();
        modelSettings() = ModelSettings {};
    }

    // "harbour" places the cube over the water.
    test::SceneResources lights{{"harbour"}, {},
        {{"harbour", "scene harbour\nmodel cube cube 0 0 0\nmodel sea sea 0 0 0\n"}}};
    ObjectRepository objects;
    ObjectRepository loaded;
    test::PackageGame game {"[data#.pak]\nmodel.mh4 >> models\nmodel.mx4 >> models\n"};
};

TEST_F(SceneShadowsSaveTest, ASavedGameBringsTheSameShadowsBackAfterItsFirstStep)
{
    openGame(true);
    Scene* scene = objects.scene(objects.createScene("harbour"));
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->initialize());
    ASSERT_TRUE(scene->push());
    const Light* light = scene->findLight("light");
    const Model* cube = scene->findModel(Scene::CUBE_MODEL);
    const Model* sea = scene->findModel(Scene::SEA_MODEL);
    ASSERT_TRUE(light && cube && sea);
    const SceneShadows& shadows = *scene->shadows();
    EXPECT_EQ(shadows.receivers(), std::vector<GameObjectLink> {static_cast<GameObjectLink>(sea->selfLink())});
    frameAndStep(*scene, 0.5);
    ASSERT_EQ(shadows.casters().size(), 1u);
    ASSERT_EQ(shadows.casters()[0].items.size(), 1u);
    const ShadowItem saved = shadows.casters()[0].items[0];
    EXPECT_EQ(saved.casterLink, static_cast<GameObjectLink>(cube->selfLink()));
    EXPECT_EQ(saved.lightLink, static_cast<GameObjectLink>(light->selfLink()));
    EXPECT_TRUE(saved.hasSlot());
    EXPECT_FLOAT_EQ(saved.weight, 0.5f);

    // Popping the scene takes its models out of the shadow lists.
    const std::vector<GameObjectLink> receivers = shadows.receivers();
    MemoryStream out;
    ASSERT_GT(objects.write(out), 0);
    ASSERT_TRUE(scene->pop());
    EXPECT_TRUE(shadows.receivers().empty());
    EXPECT_TRUE(shadows.casters().empty());
    host.scene = nullptr;
    MemoryStream in = test::memoryStreamOf(test::contentsOf(out));
    test::SavedSceneFactory factory(loaded);
    ASSERT_GT(loaded.read(in, factory), 0);
    Scene* again = loaded.scene(scene->selfLink());
    ASSERT_NE(again, nullptr);
    log->clear();
    ASSERT_TRUE(again->push());
    EXPECT_EQ(log->recordCount(), 0) << log->lastText();
    const SceneShadows& back = *again->shadows();
    EXPECT_EQ(back.receivers(), receivers);
    ASSERT_EQ(back.casters().size(), 1u);
    ASSERT_EQ(back.casters()[0].items.size(), 1u);
    EXPECT_FALSE(back.casters()[0].items[0].hasSlot());
    // The first step plays the saved fade again within a tenth of a second.
    frameAndStep(*again, 0.05);
    const ShadowItem& item = back.casters()[0].items[0];
    EXPECT_EQ(item.casterLink, saved.casterLink);
    EXPECT_EQ(item.lightLink, saved.lightLink);
    EXPECT_EQ(item.slotIndex, saved.slotIndex);
    EXPECT_FLOAT_EQ(item.weight, saved.weight);
    ASSERT_TRUE(again->pop());
}

TEST_F(SceneShadowsSaveTest, AGameWithoutTheWaterMakesNoShadowLightOrItems)
{
    openGame(false);
    Scene* scene = objects.scene(objects.createScene("harbour"));
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->initialize());
    ASSERT_TRUE(scene->push());
    EXPECT_EQ(scene->lightCount(), 0);
    // The data's water is placed all the same, neither drawn nor receiving.
    ASSERT_NE(scene->findModel(Scene::SEA_MODEL), nullptr);
    EXPECT_FALSE(scene->findModel(Scene::SEA_MODEL)->inRenderContext());
    EXPECT_TRUE(scene->findModel(Scene::CUBE_MODEL)->inRenderContext());
    EXPECT_TRUE(scene->shadows()->receivers().empty());
    // The cube's model file registers it as a caster, with no light to
    // cast from.
    frameAndStep(*scene, 0.5);
    for (const auto& caster : scene->shadows()->casters())
        EXPECT_TRUE(caster.items.empty());
    ASSERT_TRUE(scene->pop());
}

} // namespace
} // namespace kv
