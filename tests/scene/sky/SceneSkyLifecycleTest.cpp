// The sky of a data scene made by the object repository: pushed and popped
// with its scene, updated with the scene's frame into the game's view
// values, and restored from a saved scene.
#include "core/stream/MemoryStream.h"
#include "core/time/CurrentTime.h"
#include "core/time/TimeCore.h"
#include "scene/FakeSceneHost.h"
#include "scene/ObjectRepository.h"
#include "scene/Scene.h"
#include "support/SceneResources.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// Runs the sky of one scene through the repository that creates the scene. SetUp leaves the scene
// initialized but not pushed, so each test pushes it itself. Members are destroyed in reverse
// order: the repository goes before the host and the light sets whose pointers it holds, and the
// log goes last.
class SceneSkyLifecycleTest : public testing::Test {
protected:
    void SetUp() override
    {
        objects.setHost(&host);
        objects.setLightSets(lights.get());
        objects.setSceneData(lights.scenes(), lights.skies(), nullptr);
        link = objects.createScene("harbour");
        scene = objects.scene(link);
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(scene->initialize());
        // Drops whatever the set-up logged, so that lastText() in a test can't return an older
        // message.
        log->clear();
    }
    void TearDown() override
    {
        // The plain pointer can't tell whether the scene still exists, so the link is asked before
        // the pointer is used.
        if (objects.alive(link))
            (void)scene->release();
    }

    ScopedLogger log;
    test::FakeSceneHost host;
    test::SceneResources lights{{"harbour"}, {}, {{"harbour", test::HARBOUR_SCENE_SOURCE}}};
    ObjectRepository objects;
    TimeCore clocks;
    int32_t link = 0;
    Scene* scene = nullptr;
};

TEST_F(SceneSkyLifecycleTest, TheFrameHandsTheSkyRecordToTheGameWhilePushedOrNot)
{
    ASSERT_TRUE(scene->push());
    EXPECT_EQ(scene->sky().flags, SceneSky::FLAG_REGISTERED | SceneSky::FLAG_PUSHED);
    EXPECT_EQ(scene->sky().data()->name(), std::string("harbour"));
    // The step of 0.5 moves the first cloud offset by 0.005, so this day sky drifts by 0.01 per
    // unit of time.
    ASSERT_TRUE(scene->frameUpdate(CurrentTime(clocks, 0.5), 0));
    // The test sky's clear day: the importer's day values.
    const ViewValues day = {0.5f, 6.0f, 50.0f, 0.5f, 0.0f, -0.2f, 4.0f, 5.0f, 0.6f, 1.0f, 1.0f, 100.0f, 1500.0f,
        0.85f, 0.85f, 0.85f};
    EXPECT_EQ(host.viewValues, day);
    EXPECT_NEAR(scene->sky().cloudOffset[0], 0.005f, 1e-7f);

    // Night: the other record, at the next frame.
    scene->setSkyLightMode(SKY_NIGHTTIME);
    ASSERT_TRUE(scene->frameUpdate(CurrentTime(clocks, 0.5), 0));
    // The last horizon component, 0.85 by day, shows that the changed light mode reached the view
    // values.
    EXPECT_NEAR(host.viewValues[VIEW_HORIZON + 2], 0.05f, 1e-6f);
    ASSERT_TRUE(scene->pop());
    EXPECT_EQ(scene->sky().flags, 0u);
    EXPECT_EQ(lights.skies()->findOrCreate("harbour", false)->owners().count(), 0);
}

TEST_F(SceneSkyLifecycleTest, HidingPopsTheSkySoTheScenesPopReportsItAndGoesOn)
{
    ASSERT_TRUE(scene->push());
    scene->setSkyVisible(false);
    scene->setSkyVisible(true);
    log->clear();
    // Hiding took the sky out of its owner list and showing did not put it back. The sky's failed
    // pop is only logged, and the scene's own pop still succeeds.
    EXPECT_TRUE(scene->pop());
    EXPECT_EQ(log->lastText(), "Can't pop sky [harbour]");
    EXPECT_FALSE(scene->pushed());
}

TEST_F(SceneSkyLifecycleTest, ASavedSceneBringsBackTheSkysStateButNotItsRegistration)
{
    ASSERT_TRUE(scene->push());
    scene->setSkyWeather(SKY_FOG);
    scene->setSkyLightMode(SKY_EVENING);
    ASSERT_TRUE(scene->frameUpdate(CurrentTime(clocks, 2.0), 0));
    scene->setSkyVisible(false);
    const SceneSky saved = scene->sky();
    MemoryStream stream;
    ASSERT_GT(scene->write(stream), 0) << log->lastText();

    // Hidden state, weather and time of day all move away from their saved values, so the checks
    // on them pass only if read() restores them.
    scene->setSkyVisible(true);
    scene->setSkyWeather(SKY_CLEAR);
    scene->setSkyLightMode(SKY_DAY);
    stream.setPosition(0);
    ASSERT_GT(scene->read(stream), 0) << log->lastText();
    EXPECT_TRUE(scene->sky().hidden());
    EXPECT_EQ(scene->sky().weather, SKY_FOG);
    EXPECT_EQ(scene->sky().timeOfDay, SKY_EVENING);
    EXPECT_EQ(scene->sky().cloudOffset[0], saved.cloudOffset[0]);
    EXPECT_EQ(scene->sky().cloudOffset[1], saved.cloudOffset[1]);
    EXPECT_EQ(scene->sky().flags & (SceneSky::FLAG_REGISTERED | SceneSky::FLAG_PUSHED), 0u);
}

} // namespace
} // namespace kv
