// What scripts choose per scene for its models: the lightmap texture sets
// of the weather and time of day, the model scales of 2D screens (applied
// again when a camera restarts), the refresh mark after the renderer made
// its device data again, and the scene's sound volumes applied again.
#include "core/log/Logger.h"
#include "core/time/CurrentTime.h"
#include "core/variables/ScriptVariable.h"
#include "model/Model.h"
#include "scene/CameraCore.h"
#include "scene/FakeSceneHost.h"
#include "scene/ObjectRepository.h"
#include "scene/Scene.h"
#include "scene/StandInSounds.h"
#include "support/SceneResources.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

// Writes numbers into a tree of script variables and checks what the scene makes of them on two
// cube models, "barrel" and "Crate". A lightmap path joins scene, time of day and weather, as in
// "lightmap.lm_s1.evening.rain.barrel", while a scale path needs the scene alone, as in
// "scale.s1.barrel"; the last part names the model. The tests set the values first and then have
// the scene apply them, by a direct call or, for scales, also by a camera restart. The device
// refresh mark and the sound volumes are driven without variables.
constexpr int32_t LIGHTMAP_RAIN = 2;
// Equal to the rain value but on another scale: this one goes to setSkyLightMode and picks
// "evening" in the path, the other goes to setSkyWeather and picks "rain".
constexpr int32_t LIGHTMAP_EVENING = 2;

class SceneLightmapsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(resources.ready());
        objects.setHost(&host);
        objects.setLightSets(resources.get());
        scene = objects.scene(objects.createScene("s1"));
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(scene->initialize());
        barrel = scene->createModel("cube", "barrel", PoseMatrix::identity());
        crate = scene->createModel("cube", "Crate", PoseMatrix::identity());
        ASSERT_NE(barrel, nullptr);
        ASSERT_NE(crate, nullptr);
        // Drops what the set-up logged, so that a test can expect a record count of 0.
        log->clear();
    }
    void TearDown() override { (void)scene->release(); }

    // May be called again for the same path, which then just takes the new value. A failed
    // assertion here leaves only this helper; the calling test runs on.
    void setNumber(const std::string& path, float value)
    {
        ASSERT_TRUE(host.globalRoot.create(path));
        host.globalRoot.get(path)->setNumber(value);
    }
    bool logged(const std::string& text)
    {
        for (int32_t i = 0; i < log->recordCount(); ++i)
            if (log->record(i).text == text)
                return true;
        return false;
    }

    ScopedLogger log;
    test::StandInSoundHost sounds;
    test::FakeSceneHost host;
    test::SceneResources resources{{"s1"}};
    ObjectRepository objects;
    Scene* scene = nullptr;
    Model* barrel = nullptr;
    Model* crate = nullptr;
};

TEST_F(SceneLightmapsTest, EachModelTakesTheIntegerPartOfItsNumberAsTextureSet)
{
    const struct {
        float number;
        // The fraction is cut off towards zero: 2.9 gives 2, not 3, and -0.9 gives 0, where
        // rounding down would give -1.
        int32_t set;
    } cases[] = {{2.9f, 2}, {2.0f, 2}, {0.4f, 0}, {-0.9f, 0}, {99.99f, 99}};
    scene->setSkyWeather(LIGHTMAP_RAIN);
    scene->setSkyLightMode(LIGHTMAP_EVENING);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        // 7 is none of the expected sets, so a result of 0 has to come from applyLightmaps and not
        // from an earlier state.
        ASSERT_TRUE(barrel->setTextureSet(7));
        setNumber("lightmap.lm_s1.evening.rain.barrel", c.number);
        EXPECT_TRUE(scene->applyLightmaps());
        EXPECT_EQ(barrel->textureSet(), c.set);
    }
}

TEST_F(SceneLightmapsTest, AChildNamingNoModelIsReportedAndTheOthersStillApply)
{
    // Names are exact: "crate" is not the model "Crate".
    setNumber("lightmap.lm_s1.day.clear.crate", 3.0f);
    setNumber("lightmap.lm_s1.day.clear.barrel", 4.5f);
    // True although one child names no model: the result tells that the variable for this weather
    // and time was found, not that each child matched.
    EXPECT_TRUE(scene->applyLightmaps());
    EXPECT_TRUE(logged("Lightmap update: Can't find lightmap object [crate]: object not exist "
                       "<<setup.lightmap.lm_s1.day.clear>>"));
    EXPECT_EQ(barrel->textureSet(), 4);
    EXPECT_EQ(crate->textureSet(), 0);
}

TEST_F(SceneLightmapsTest, OnlyTheCurrentWeatherAndTimeOfDayApply)
{
    // The sky has not been touched, so the scene looks under "day.clear" and this number under
    // "day.rain" stays unread.
    setNumber("lightmap.lm_s1.day.rain.barrel", 5.0f);
    EXPECT_FALSE(scene->applyLightmaps());
    EXPECT_EQ(barrel->textureSet(), 0);
    // A missing variable is no error while the globals exist; without the globals, as below, the
    // same call logs the full path.
    EXPECT_EQ(log->recordCount(), 0);
    scene->setSkyWeather(LIGHTMAP_RAIN);
    EXPECT_TRUE(scene->applyLightmaps());
    EXPECT_EQ(barrel->textureSet(), 5);

    host.globals = nullptr;
    EXPECT_FALSE(scene->applyLightmaps());
    EXPECT_TRUE(logged("\n\nCan't find script variable [globals.lightmap.lm_s1.day.rain]"));
}

TEST_F(SceneLightmapsTest, ScalesHoldInTheTwoDimensionalModeAndAreOneInEveryOther)
{
    // The child's name is taken in lower case.
    setNumber("scale.s1.BARREL", 0.5f);
    const struct {
        int32_t mode;
        float scale;
    } cases[] = {{Scene::CAMERA_MODE_2D, 0.5f}, {0, 1.0f}, {Scene::CAMERA_MODE_2D, 0.5f}, {12, 1.0f}};
    // The 2D mode comes twice, so the scale has to return after a mode that reset it to one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        host.cameraMode = c.mode;
        scene->applyModelScales();
        EXPECT_EQ(barrel->scale(), (Vector3{c.scale, c.scale, c.scale}));
    }
    // A model the variable does not name keeps its own.
    crate->setScale(Vector3{2.0f, 2.0f, 2.0f});
    // The mode is still 12 from the last case, which sets "barrel" to one; "Crate" keeps its 2
    // because the reset also reaches only the models the variable names.
    scene->applyModelScales();
    EXPECT_EQ(crate->scale(), (Vector3{2.0f, 2.0f, 2.0f}));
}

TEST_F(SceneLightmapsTest, ACameraRestartAppliesTheScalesOfTheMode)
{
    setNumber("scale.s1.barrel", 0.25f);
    host.cameraMode = Scene::CAMERA_MODE_2D;
    // No call to applyModelScales here: the restart alone has to bring the scale.
    scene->currentSceneCamera()->restart(false, CurrentTime{});
    EXPECT_EQ(barrel->scale(), (Vector3{0.25f, 0.25f, 0.25f}));
    host.cameraMode = 0;
    scene->currentSceneCamera()->restart(false, CurrentTime{});
    EXPECT_EQ(barrel->scale(), (Vector3{1.0f, 1.0f, 1.0f}));
}

TEST_F(SceneLightmapsTest, InvalidatingMarksEveryModelForItsDeviceRefresh)
{
    // Without this check the mark could already be there from the model's creation and the test
    // would prove nothing.
    EXPECT_EQ(barrel->flagWord() & Model::FLAG_DEVICE_REFRESH, 0u);
    scene->invalidateModels();
    EXPECT_NE(barrel->flagWord() & Model::FLAG_DEVICE_REFRESH, 0u);
    EXPECT_NE(crate->flagWord() & Model::FLAG_DEVICE_REFRESH, 0u);
}

TEST_F(SceneLightmapsTest, SoundVolumesApplyAgainUnlessSkipped)
{
    host.soundHost = &sounds;
    GameObject* surf = scene->addSound("surf", 2, 0, "surf");
    GameObject* bell = scene->addSound("bell", 0, 0, "bell");
    ASSERT_NE(surf, nullptr);
    ASSERT_NE(bell, nullptr);
    // True means skip: the call succeeds and the count below stays at 0.
    EXPECT_TRUE(scene->updateSoundVolumes(true));
    EXPECT_EQ(test::StandInSoundHost::of(*surf).volumeUpdates, 0);
    EXPECT_TRUE(scene->updateSoundVolumes(false));
    EXPECT_EQ(test::StandInSoundHost::of(*surf).volumeUpdates, 1);
    EXPECT_EQ(test::StandInSoundHost::of(*bell).volumeUpdates, 1);
    // One that fails makes the result false; the others are still applied.
    test::StandInSoundHost::of(*bell).volumeFails = true;
    EXPECT_FALSE(scene->updateSoundVolumes(false));
    EXPECT_EQ(test::StandInSoundHost::of(*surf).volumeUpdates, 2);
}

} // namespace
} // namespace kv
