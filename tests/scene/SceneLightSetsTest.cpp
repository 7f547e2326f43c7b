// The scene's default light sets: a scene is set up only with the light set
// "<scene>_default" of its own name, which then fills every time of day;
// a new model takes the default light set of the sky's time of day.
#include "core/log/Logger.h"
#include "core/resource/kinds/LightSet.h"
#include "model/Model.h"
#include "scene/ObjectRepository.h"
#include "scene/Scene.h"
#include "scene/FakeSceneHost.h"
#include "support/SceneResources.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

// Sets up scenes by name against a light set library and reads back which light set each
// time-of-day slot and each new model ends up with. The tests get their scenes from makeScene and
// call initialize() themselves, because its result is one of the things under test. Log texts are
// the second thing observed: they tell a mode that was refused from a slot that merely holds no
// set. The tests clear the log for each case, so a text left by an earlier case cannot satisfy a
// later one.
class SceneLightSetsTest : public testing::Test {
protected:
    void TearDown() override
    {
        for (Scene* scene : made)
            (void)scene->release();
    }
    // The library goes to the repository before createScene, and a null library stands for a
    // repository without one. initialize() is left to the caller. Only a scene that was really
    // made is recorded, so TearDown can release each entry without a null test.
    Scene* makeScene(const std::string& name, LightSetLibrary* library)
    {
        objects.setHost(&host);
        objects.setLightSets(library);
        Scene* scene = objects.scene(objects.createScene(name));
        if (scene)
            made.push_back(scene);
        return scene;
    }
    bool logged(const std::string& text)
    {
        for (int32_t i = 0; i < log->recordCount(); ++i)
            if (log->record(i).text == text)
                return true;
        return false;
    }

    ScopedLogger log;
    // Declared before the repository, which is handed a pointer from get(): members are destroyed
    // in reverse order, so the library outlives its user.
    test::SceneResources lights{{"harbour"}, {"harbour_night"}};
    test::FakeSceneHost host;
    ObjectRepository objects;
    std::vector<Scene*> made;
};

TEST_F(SceneLightSetsTest, ASceneIsSetUpOnlyWithTheDefaultLightSetOfItsName)
{
    ASSERT_TRUE(lights.ready());
    const struct {
        const char* scene;
        bool withLibrary;
        bool setUp;
    } cases[] = {
        {"harbour", true, true},
        // "tower_default" is nowhere; "harbour_default" is not the tower's.
        {"tower", true, false},
        {"harbour", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scene << (c.withLibrary ? "" : " without a library"));
        log->clear();
        Scene* scene = makeScene(c.scene, c.withLibrary ? lights.get() : nullptr);
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->initialize(), c.setUp);
        const std::string name = std::string(c.scene) + "_default";
        // Every slot is named all the same; only a found one has its set.
        for (int32_t mode = 0; mode < SceneLightSets::SLOT_COUNT; ++mode) {
            EXPECT_EQ(scene->lightSet(mode), name);
            const LightSet* set = scene->lightSets().defaultLightSet(mode);
            EXPECT_EQ(set != nullptr, c.setUp);
            if (set) {
                EXPECT_EQ(set->nameView(), name);
            }
        }
        EXPECT_EQ(logged("Required default lightset [" + name + "]"), !c.setUp);
        EXPECT_EQ(logged("--------------------- CRITICAL -----------------"), !c.setUp);
        EXPECT_EQ(logged("Can't initialize scene [" + std::string(c.scene) + "]: light sets not initialized"),
            !c.setUp);
        // A refused set-up goes no further: no camera.
        EXPECT_EQ(scene->cameraCount(), c.setUp ? 1 : 0);
    }
}

TEST_F(SceneLightSetsTest, ANewModelTakesTheDefaultLightSetOfTheSkysTimeOfDay)
{
    ASSERT_TRUE(lights.ready());
    Scene* scene = makeScene("harbour", lights.get());
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->initialize());
    ASSERT_TRUE(scene->setDefaultLightSet("harbour_night", 3)) << log->lastText();
    // A light set the library lacks leaves its slot without a set.
    EXPECT_FALSE(scene->setDefaultLightSet("harbour_dawn", 0));
    // The slots now hold: 0 no set, 1 and 2 "harbour_default", 3 "harbour_night". This model is
    // built outside the scene to learn which light set name a model carries when nothing has given
    // it one.
    const Model model("stand-in", PoseMatrix::identity(), 0);
    const std::string untouched = model.lightSetName();
    const struct {
        int32_t timeOfDay;
        std::string lightSet;
        bool outOfBounds;
    } cases[] = {
        {1, "harbour_default", false},
        {2, "harbour_default", false},
        {3, "harbour_night", false},
        {0, untouched, false},
        {4, untouched, true},
        {-1, untouched, true},
    };
    int32_t models = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "time of day " << c.timeOfDay);
        log->clear();
        scene->setSkyLightMode(c.timeOfDay);
        // The counter gives "cube0", "cube1" and so on, because the scene keeps all these models
        // and refuses a name twice.
        Model* created = scene->createModel("cube", "cube" + std::to_string(models++), PoseMatrix::identity());
        ASSERT_NE(created, nullptr);
        EXPECT_EQ(created->lightSetName(), c.lightSet);
        // Times 0 and 4 both leave the model's name untouched; only the log tells an empty slot
        // (0) from a mode outside the slots (4).
        EXPECT_EQ(logged("Can't get default lightset: mode out of bounds"), c.outOfBounds);
    }
}

TEST_F(SceneLightSetsTest, AModeOutOfBoundsChangesNoSlot)
{
    ASSERT_TRUE(lights.ready());
    Scene* scene = makeScene("harbour", lights.get());
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->initialize());
    // Evening is set first so that LIGHT_MODE_OF_SKY below resolves to slot 2.
    scene->setSkyLightMode(2);
    // The two values just outside the valid modes 0 to 3.
    for (const int32_t mode : {4, -1}) {
        SCOPED_TRACE(mode);
        log->clear();
        EXPECT_FALSE(scene->setDefaultLightSet("harbour_night", mode));
        EXPECT_TRUE(logged("Can't set default lightset [harbour_night]: mode out of bounds"));
        EXPECT_EQ(scene->lightSets().defaultLightSet(mode), nullptr);
        EXPECT_TRUE(logged("Can't get default lightset: mode out of bounds"));
    }
    // Mode 5 is the sky's time of day, evening.
    ASSERT_TRUE(scene->setDefaultLightSet("harbour_night", Scene::LIGHT_MODE_OF_SKY));
    // Checked after both refused calls and the accepted one: slot 2 alone differs, so neither 4
    // nor -1 was clamped or wrapped onto a slot.
    for (int32_t mode = 0; mode < SceneLightSets::SLOT_COUNT; ++mode)
        EXPECT_EQ(scene->lightSet(mode), mode == 2 ? "harbour_night" : "harbour_default");
}

} // namespace
} // namespace kv
