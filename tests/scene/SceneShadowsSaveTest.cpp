// The debug scene's shadows on a render core over the null device: pushed
// in a game with the water, the cube casts from the scene's light onto the
// water model; a saved game brings the same shadows back after its first
// step, without registering anything twice.
#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"
#include "core/time/CurrentTime.h"
#include "model/Model.h"
#include "scene/SceneDeviceFixture.h"
#include "render/device/mesh/KvMeshStream.h"
#include "render/pass/shadow/SceneShadows.h"
#include "scene/Light.h"
#include "scene/ObjectRepository.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "support/StreamBytes.h"
#include "scene/SavedSceneFactory.h"
#include "support/SceneResources.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

std::string chunk()
{
    std::unique_ptr<KvMeshStream> stream = KvMeshStream::create(2, 36);
    MemoryStream out;
    EXPECT_GT(KvMeshStream::writeChunk(*stream, out), 0);
    return test::contentsOf(out);
}

class SceneShadowsSaveTest : public testing::Test, protected test::SceneDeviceFixture {
protected:
    void SetUp() override
    {
        host.files["mesh/cube.kvms"] = chunk();
        host.files["mesh/sea.kvms"] = chunk();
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
    }

    // "harbour" places the cube over the water.
    test::SceneResources lights{{"harbour"}, {},
        {{"harbour", "scene harbour\nmodel cube cube 0 0 0\nmodel sea sea 0 0 0\n"}}};
    ObjectRepository objects;
    ObjectRepository loaded;
};

TEST_F(SceneShadowsSaveTest, ASavedGameBringsTheSameShadowsBackAfterItsFirstStep)
{
    Scene* scene = objects.scene(objects.createScene("harbour"));
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->initialize());
    ASSERT_TRUE(scene->push());
    const Light* light = scene->findLight("light");
    const Model* cube = scene->findModel(Scene::CUBE_CHUNK);
    const Model* sea = scene->findModel(Scene::SEA_CHUNK);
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

TEST_F(SceneShadowsSaveTest, AGameWithoutTheWaterMakesNoShadowObjects)
{
    host.files.erase("mesh/sea.kvms");
    Scene* scene = objects.scene(objects.createScene("harbour"));
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->initialize());
    ASSERT_TRUE(scene->push());
    EXPECT_EQ(scene->lightCount(), 0);
    // The data's water is placed all the same, neither drawn nor receiving.
    ASSERT_NE(scene->findModel(Scene::SEA_CHUNK), nullptr);
    EXPECT_EQ(scene->renderModelCount(), 1);
    EXPECT_TRUE(scene->shadows()->receivers().empty());
    EXPECT_TRUE(scene->shadows()->casters().empty());
    ASSERT_TRUE(scene->pop());
}

} // namespace
} // namespace kv
