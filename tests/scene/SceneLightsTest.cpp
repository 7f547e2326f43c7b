// A light the scene adds by its data's name: made from the data's entry, it
// follows the scene's sky into its light set at the next simulate step.
#include "core/resource/ResourceGame.h"
#include "core/resource/kinds/LightSet.h"
#include "core/time/CurrentTime.h"
#include "scene/Light.h"
#include "scene/ObjectRepository.h"
#include "scene/Scene.h"
#include "scene/FakeSceneHost.h"
#include "scene/kinds/LightDataManager.h"
#include "scene/light/KvLightPoint.h"
#include "support/SceneResources.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(SceneLightsTest, ALightOfKnownDataTakesTheLightSetOfTheSkysTimeOfDay)
{
    test::ResourceGame game;
    ASSERT_TRUE(game.start());
    test::SceneResources sets {{"harbour"}, {"harbour_lamp", "harbour_lamp_night"}};
    ASSERT_TRUE(sets.ready());
    LightDataManager lights(*game.context);
    KvLight_POINT stored;
    stored.setRadius(3.0f);
    stored.lightSetNames = {"", "harbour_lamp", "", "harbour_lamp_night"};
    ASSERT_NE(lights.adoptLight("harbour.lamp", stored), nullptr);
    test::FakeSceneHost host;
    host.lights = &lights;
    ObjectRepository objects;
    objects.setHost(&host);
    objects.setLightSets(sets.get());
    Scene* scene = objects.scene(objects.createScene("harbour"));
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->initialize());

    const PoseMatrix placement = PoseMatrix::translation({2, 1, 0});
    Light* lamp = scene->addLight("harbour.lamp", "lamp", &placement);
    Light* plain = scene->addLight("nowhere", "candle", &placement);
    ASSERT_NE(lamp, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(lamp->data(), nullptr);
    EXPECT_EQ(plain->data(), nullptr) << "no entry of that name: a light without data";
    const struct {
        int32_t timeOfDay;
        const char* lightSet;
    } cases[] = {{1, "harbour_lamp"}, {3, "harbour_lamp_night"}, {2, ""}};
    CurrentTime time;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timeOfDay);
        scene->setSkyLightMode(c.timeOfDay);
        (void)lamp->relight();
        (void)lamp->simulate(time, 0);
        EXPECT_EQ(lamp->lightSet ? std::string(lamp->lightSet->nameView()) : "", c.lightSet);
        ASSERT_NE(lamp->volume, nullptr);
        EXPECT_TRUE(lamp->volume->contains({4, 1, 0}));
        EXPECT_FALSE(lamp->volume->contains({6, 1, 0}));
    }
    EXPECT_EQ(plain->volume, nullptr) << "a light without data is never rebuilt";
    (void)scene->release();
}

} // namespace
} // namespace kv
