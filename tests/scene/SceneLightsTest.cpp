// A light the scene adds by its data's name: made from the data's entry, it
// follows the scene's sky into its light set at the next simulate step; shown
// after it was hidden, it makes the scene's models take their lights again.
#include "core/resource/ResourceGame.h"
#include "core/resource/kinds/LightSet.h"
#include "core/time/CurrentTime.h"
#include "model/Model.h"
#include "model/ModelFlags.h"
#include "scene/Light.h"
#include "scene/ObjectRepository.h"
#include "scene/Scene.h"
#include "scene/FakeSceneHost.h"
#include "scene/kinds/LightDataManager.h"
#include "scene/light/KvLightPoint.h"
#include "support/SceneResources.h"

#include <gtest/gtest.h>

#include <optional>

namespace kv {
namespace {

// The scene "harbour" with the light data "harbour.lamp": a point light of
// radius 3 in the light set "harbour_lamp" by day and "harbour_lamp_night"
// at night.
class SceneLightsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(game.start());
        ASSERT_TRUE(sets.ready());
        lights.emplace(*game.context);
        KvLight_POINT stored;
        stored.setRadius(3.0f);
        stored.lightSetNames = {"", "harbour_lamp", "", "harbour_lamp_night"};
        ASSERT_NE(lights->adoptLight("harbour.lamp", stored), nullptr);
        host.lights = &*lights;
        objects.setHost(&host);
        objects.setLightSets(sets.get());
        scene = objects.scene(objects.createScene("harbour"));
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(scene->initialize());
    }
    void TearDown() override
    {
        if (scene)
            (void)scene->release();
    }

    test::ResourceGame game;
    test::SceneResources sets {{"harbour"}, {"harbour_lamp", "harbour_lamp_night"}};
    std::optional<LightDataManager> lights;
    test::FakeSceneHost host;
    ObjectRepository objects;
    Scene* scene = nullptr;
};

TEST_F(SceneLightsTest, ALightOfKnownDataTakesTheLightSetOfTheSkysTimeOfDay)
{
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
}

// A lamp a script lights must shine on the models it reaches at once: the
// models take their lights again at the next simulate instead of waiting
// for their turn in the light step's period. Showing a light already shown,
// or hiding one, leaves the schedule alone.
TEST_F(SceneLightsTest, ALightShownWhileHiddenMakesTheModelsTakeTheirLightsAtTheNextSimulate)
{
    scene->setSkyLightMode(1);
    Model* cube = scene->createModel(Scene::CUBE_MODEL, "cube", PoseMatrix::translation({1, 0, 0}));
    ASSERT_NE(cube, nullptr);
    ASSERT_TRUE(cube->active());
    const PoseMatrix placement = PoseMatrix::translation({2, 1, 0});
    Light* lamp = scene->addLight("harbour.lamp", "lamp", &placement);
    ASSERT_NE(lamp, nullptr);
    lamp->hide();

    CurrentTime time;
    // One sub-step; whether the cube was asked to take its lights again.
    const auto lightStep = [&] {
        cube->flags |= ModelFlag::IN_VIEW;
        cube->flags &= ~ModelFlag::LIGHTS_PENDING;
        EXPECT_TRUE(scene->simulate(time, 0));
        return (cube->flags & ModelFlag::LIGHTS_PENDING) != 0;
    };
    // Past the cube's own turn, which then is a whole period away.
    int32_t steps = 0;
    while (!lightStep() && steps < SceneObjectLists::MODEL_TASK_PERIOD)
        ++steps;
    ASSERT_LT(steps, SceneObjectLists::MODEL_TASK_PERIOD) << "the cube's light step never came";
    EXPECT_FALSE(lightStep());

    lamp->show();
    EXPECT_FALSE(lightStep()) << "the models come before the lights in a sub-step";
    ASSERT_NE(lamp->volume, nullptr) << "the shown lamp was rebuilt";
    EXPECT_TRUE(lightStep()) << "the next sub-step: every model takes its lights";
    EXPECT_FALSE(lightStep()) << "once only";

    lamp->show();
    EXPECT_FALSE(lightStep());
    EXPECT_FALSE(lightStep()) << "a lamp already shown changes nothing";
    lamp->hide();
    EXPECT_FALSE(lightStep());
    EXPECT_FALSE(lightStep()) << "a hidden lamp lights nothing at once: it needs no step";
}

} // namespace
} // namespace kv
