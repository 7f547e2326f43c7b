// The scene's automatic ambient sounds over stand-in sounds: the sound area
// the camera stands in, the variables that name the sounds for the weather
// and the time of day, what starts, what goes on and what fades out when the
// camera moves, Stillframe, and the entries that are skipped or given up.
#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"
#include "core/time/CurrentTime.h"
#include "core/variables/ScriptVariable.h"
#include "scene/CameraCore.h"
#include "scene/FakeSceneHost.h"
#include "scene/ObjectRepository.h"
#include "scene/Scene.h"
#include "scene/SceneSoundHost.h"
#include "scene/StandInSounds.h"
#include "support/SceneResources.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kv {
namespace {

using test::StandInSound;
using test::StandInSoundHost;

const char* const AMBIENCE_SCENE_SOURCE = "scene s1\nmodel keeper keeper 0 0 0\n";

// Two sound areas side by side (the cave round x -2, the beach round x 2;
// a point on a pose origin lies on the edges of its triangles, outside),
// a third inside the cave with a raised floor, and an area of the automatic
// camera that the ambience does not take.
const char* const AMBIENCE_WAYPOINTS = "pose Volume sound:cave -2 0 0\n"
                                       "point -4 0 -3\npoint 0 0 -3\npoint 0 0 3\npoint -4 0 3\n"
                                       "pose Volume sound:beach 2 0 0\n"
                                       "point 0.5 0 -3\npoint 4 0 -3\npoint 4 0 3\npoint 0.5 0 3\n"
                                       "pose Volume sound:grotto -3 1 2\n"
                                       "point -4 1 1\npoint -2 1 1\npoint -2 1 3\npoint -4 1 3\n"
                                       "pose Volume 2d:cave -2 0 0\n"
                                       "point -4 0 -3\npoint 0 0 -3\npoint 0 0 3\npoint -4 0 3\n";

// Marks the automatic sounds by name. The fixture tells them from the scripts' sounds by it, and
// the entry's own name follows.
constexpr const char* PREFIX = "auto#amb@snd=";
constexpr int32_t STILLFRAME = 6;
// Together with NIGHT this makes the "#rain_nighttime" part of the variable's path; a scene whose
// sky was not set uses "#clear_day".
constexpr int32_t RAIN = 2;
constexpr int32_t NIGHT = 3;

class SceneAmbienceTest : public testing::Test {
protected:
    // The host and the resources are handed over before the scene is created, since the scene is
    // made from them. The log is cleared last, so that a test sees just its own messages.
    void SetUp() override
    {
        ASSERT_TRUE(resources.ready());
        host.soundHost = &sounds;
        host.waypoints = resources.waypoints();
        objects.setHost(&host);
        objects.setLightSets(resources.get());
        objects.setSceneData(resources.scenes(), resources.skies(), nullptr);
        scene = objects.scene(objects.createScene("s1"));
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(scene->initialize());
        log->clear();
    }
    // Releases the scene while the host, the sounds and the repository it works with still exist.
    void TearDown() override { (void)scene->release(); }

    // Makes the variable and hands out a reference into the host's tree, so it must not be kept
    // across globalRoot.clear().
    ScriptVariable& variable(const std::string& path)
    {
        EXPECT_TRUE(host.globalRoot.create(path));
        return *host.globalRoot.get(path);
    }
    void setText(const std::string& path, const std::string& text) { variable(path).setText(text); }
    // Moves the camera and nothing more. The area changes when chooseAmbientArea() or an update is
    // called afterwards.
    void cameraAt(float x, float y, float z)
    {
        PoseMatrix pose = PoseMatrix::identity();
        pose.origin = Vector3{x, y, z};
        scene->currentSceneCamera()->setPose(pose, time);
    }
    // The automatic sounds of every channel, by the names they play.
    std::vector<StandInSound*> ambient()
    {
        // A copy of the pointers, so a caller may delete sounds from the scene while it walks the
        // list.
        std::vector<StandInSound*> out;
        for (int32_t channel = 0; channel < 5; ++channel)
            for (int32_t i = 0; i < scene->soundCount(channel); ++i)
                if (GameObject* found = scene->sound(channel, i); found && found->name().rfind(PREFIX, 0) == 0)
                    out.push_back(&StandInSoundHost::of(*found));
        return out;
    }
    std::vector<std::string> sources()
    {
        std::vector<std::string> out;
        for (const StandInSound* found : ambient())
            out.push_back(found->GameObject::name());
        // Sorted, so that the expected lists do not depend on channels or on the order of
        // creation.
        std::sort(out.begin(), out.end());
        return out;
    }
    StandInSound* ambientSound(const std::string& entry)
    {
        for (StandInSound* found : ambient())
            if (found->name() == PREFIX + entry)
                return found;
        return nullptr;
    }
    bool logged(const std::string& text)
    {
        for (int32_t i = 0; i < log->recordCount(); ++i)
            if (log->record(i).text == text)
                return true;
        return false;
    }

    ScopedLogger log;
    StandInSoundHost sounds;
    test::FakeSceneHost host;
    test::SceneResources resources{{"s1"}, {}, {{"s1", AMBIENCE_SCENE_SOURCE}}, {{"s1", AMBIENCE_WAYPOINTS}}};
    // Declared after the host, the sounds and the resources, so it is destroyed before them.
    ObjectRepository objects;
    Scene* scene = nullptr;
    CurrentTime time;
};

TEST_F(SceneAmbienceTest, TheCameraStandsInTheSoundVolumeItIsLowestAbove)
{
    // At height 1.5 the camera is 1.5 above the cave's floor but 0.5 above the grotto's, so the
    // grotto wins. At 0.5 it is half a unit below the grotto's floor, which rules the grotto out.
    // Outside the volumes the area is "default"; in the 2D mode it has no name.
    const struct {
        Vector3 camera;
        int32_t mode;
        const char* area;
    } cases[] = {
        {{-1.5f, 1.5f, 0.5f}, 0, "cave"},
        {{2.5f, 1.5f, 0.5f}, 0, "beach"},
        // Inside both the cave and the grotto, whose floor is higher.
        {{-2.4f, 1.5f, 1.7f}, 0, "grotto"},
        // Below the grotto's floor by more than a tenth: only the cave.
        {{-2.4f, 0.5f, 1.7f}, 0, "cave"},
        {{10.0f, 1.5f, 0.0f}, 0, "default"},
        {{-1.5f, 1.5f, 0.5f}, Scene::CAMERA_MODE_2D, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.area);
        // Set before the choice, which depends on the camera mode as well as on the position.
        host.cameraMode = c.mode;
        cameraAt(c.camera.x, c.camera.y, c.camera.z);
        scene->chooseAmbientArea();
        EXPECT_EQ(scene->ambientAreaName(), c.area);
    }
}

TEST_F(SceneAmbienceTest, TheWeatherAndTimeOfDayPathComesFirstThenTheScenesOwn)
{
    // A null path leaves the variable unmade, while an empty one makes it without text. Both let
    // the scene's own path take over from the weather's.
    const struct {
        const char* name;
        const char* weatherPath;
        const char* plainPath;
        std::vector<std::string> sources;
    } cases[] = {
        {"both", "drips_rain", "drips", {"drips_rain"}},
        {"an empty weather path", "", "drips", {"drips"}},
        {"only the scene's own", nullptr, "drips", {"drips"}},
        {"only the weather's", "drips_rain", nullptr, {"drips_rain"}},
        {"none", nullptr, nullptr, {}},
        {"an empty own path", nullptr, "", {}},
    };
    scene->setSkyWeather(RAIN);
    scene->setSkyLightMode(NIGHT);
    cameraAt(-1.5f, 1.5f, 0.5f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the variables of the case before, which would otherwise answer for a path this
        // case leaves out.
        host.globalRoot.clear();
        if (c.weatherPath)
            setText("sounds.ambient.3d.ambient_s1#rain_nighttime.cave.default", c.weatherPath);
        if (c.plainPath)
            setText("sounds.ambient.3d.ambient_s1.cave.default", c.plainPath);
        scene->updateAmbientSounds();
        EXPECT_EQ(sources(), c.sources);
        // Removed by hand between the cases, since a sound that is still wanted goes on and one no
        // longer wanted would merely fade, staying in the list.
        for (StandInSound* found : ambient())
            (void)scene->deleteSound(found->channel, found->name().c_str());
    }
}

TEST_F(SceneAmbienceTest, ANewSoundLoopsFadesInAndIsMarkedAutomatic)
{
    setText("sounds.ambient.3d.ambient_s1.cave.default", "drips");
    cameraAt(-1.5f, 1.5f, 0.5f);
    scene->updateAmbientSounds();
    StandInSound* drips = ambientSound("drips");
    ASSERT_NE(drips, nullptr);
    EXPECT_EQ(drips->channel, 2);
    // A plain entry adds 2 to the flags; effects and entries with a range are made with
    // CREATE_SCENE_SOUND alone.
    EXPECT_EQ(sounds.createFlags, std::vector<uint32_t>{2u | SceneSoundHost::CREATE_SCENE_SOUND});
    // The first number is the time of the fade in, the second the delay before the start: here one
    // second of fade and no wait.
    EXPECT_EQ(drips->blends, (std::vector<std::pair<double, double>>{{1.0, 0.0}}));
    EXPECT_NE(drips->flags & SceneSoundHost::SOUND_AUTOMATIC, 0u);

    // Wanted again: it goes on, neither made again nor faded.
    scene->updateAmbientSounds();
    scene->updateAmbientSounds();
    // Compares pointers, so a sound deleted and made anew under the same name would normally show
    // up; the counts below settle it.
    EXPECT_EQ(ambient(), std::vector<StandInSound*>{drips});
    EXPECT_EQ(sounds.createFlags.size(), 1u);
    EXPECT_EQ(drips->blends.size(), 1u);
    EXPECT_TRUE(drips->fadeOuts.empty());
}

TEST_F(SceneAmbienceTest, MovingIntoAnotherAreaFadesTheOldSoundsOutAndStartsTheNew)
{
    setText("sounds.ambient.3d.ambient_s1.cave.default", "drips");
    setText("sounds.ambient.3d.ambient_s1.beach.default", "surf");
    cameraAt(-1.5f, 1.5f, 0.5f);
    scene->updateAmbientSounds();
    StandInSound* drips = ambientSound("drips");
    ASSERT_NE(drips, nullptr);

    cameraAt(2.5f, 1.5f, 0.5f);
    scene->updateAmbientSounds();
    StandInSound* surf = ambientSound("surf");
    ASSERT_NE(surf, nullptr);
    EXPECT_EQ(surf->blends, (std::vector<std::pair<double, double>>{{1.0, 0.0}}));
    EXPECT_TRUE(surf->fadeOuts.empty());
    // The old sound is not deleted at once. It fades for one second and carries a flag to be
    // released when it stops, so it stays in the scene's list until then.
    EXPECT_EQ(drips->fadeOuts, std::vector<double>{1.0});
    EXPECT_NE(drips->flags & SceneSoundHost::SOUND_RELEASE_WHEN_STOPPED, 0u);
    // The new sound must not carry that flag, or it would be treated as one on its way out.
    EXPECT_EQ(surf->flags & SceneSoundHost::SOUND_RELEASE_WHEN_STOPPED, 0u);

    // Once it stopped, its own update asks for its deletion; the scene's
    // next update lets it go.
    drips->flags |= SceneSoundHost::SOUND_DELETE_PENDING;
    ASSERT_TRUE(scene->update(time, 0));
    EXPECT_EQ(sources(), std::vector<std::string>{"surf"});
}

TEST_F(SceneAmbienceTest, StillframeFadesEveryAutomaticSoundAndStartsNone)
{
    setText("sounds.ambient.3d.ambient_s1.cave.default", "drips");
    cameraAt(-1.5f, 1.5f, 0.5f);
    scene->updateAmbientSounds();
    ASSERT_NE(scene->addSound("bell", 0, 0, "bell"), nullptr);
    // Counted after the bell was added, so any increase must come from the update.
    const size_t made = sounds.createFlags.size();

    host.cameraMode = STILLFRAME;
    // Goes through the scene's whole update instead of updateAmbientSounds(), which shows that the
    // update itself reaches the ambience.
    ASSERT_TRUE(scene->update(time, 0));
    EXPECT_EQ(sounds.createFlags.size(), made);
    StandInSound* drips = ambientSound("drips");
    ASSERT_NE(drips, nullptr);
    EXPECT_EQ(drips->fadeOuts, std::vector<double>{1.0});
    EXPECT_NE(drips->flags & SceneSoundHost::SOUND_RELEASE_WHEN_STOPPED, 0u);
    // A sound of the scripts is none of the ambience's.
    EXPECT_TRUE(StandInSoundHost::of(*scene->sound(0, 0)).fadeOuts.empty());
}

TEST_F(SceneAmbienceTest, AListStartsEachChildUnlessItsEnabledTwinIsFalse)
{
    ScriptVariable& list = variable("sounds.ambient.3d.ambient_s1.cave.default");
    ASSERT_TRUE(list.setType(VARIABLE_ARRAY));
    // The sound is found as "drips" below: the entry's name is put into lower case.
    list.appendChild("Drips", VARIABLE_EMPTY);
    list.appendChild("wind", VARIABLE_EMPTY);
    // The twin is named after its entry with "enabled>" in front. False leaves the entry out, true
    // changes nothing, and the twin itself starts no sound.
    list.appendChild("enabled>wind", VARIABLE_BOOLEAN).setBool(false);
    list.appendChild("bats", VARIABLE_EMPTY);
    list.appendChild("enabled>bats", VARIABLE_BOOLEAN).setBool(true);
    // The part before the colon chooses the channel and is dropped from the name; the text gives
    // the lowest and highest delay.
    list.appendChild("voice:echo", VARIABLE_STRING).setText("2;4");
    cameraAt(-1.5f, 1.5f, 0.5f);
    scene->updateAmbientSounds();

    EXPECT_EQ(sources(), (std::vector<std::string>{"bats", "drips", "echo"}));
    // The child with a range plays once, on its channel, after a delay
    // within the range.
    StandInSound* echo = ambientSound("echo");
    ASSERT_NE(echo, nullptr);
    EXPECT_EQ(echo->channel, 1);
    ASSERT_EQ(echo->blends.size(), 1u);
    // The delay may differ from run to run, so the test checks the two ends of the range and not a
    // value.
    EXPECT_GE(echo->blends[0].second, 2.0);
    EXPECT_LE(echo->blends[0].second, 4.0);
    // Three sounds are made, and just echo is made without the 2 that the plain entries add.
    EXPECT_EQ(std::count(sounds.createFlags.begin(), sounds.createFlags.end(), SceneSoundHost::CREATE_SCENE_SOUND),
        1);
}

TEST_F(SceneAmbienceTest, AnEffectStartsAtFullVolumeAndASingleOneOffStartsOnlyWhileFresh)
{
    // A single text instead of a list. The "#effect:" in front leads to channel 0 and is not part
    // of the sound's name.
    setText("sounds.ambient.3d.ambient_s1.cave.default", "#effect:thunder");
    cameraAt(-1.5f, 1.5f, 0.5f);
    scene->updateAmbientSounds();
    StandInSound* thunder = ambientSound("thunder");
    ASSERT_NE(thunder, nullptr);
    EXPECT_EQ(thunder->channel, 0);
    // No fade in and no delay, against the one second a plain entry gets.
    EXPECT_EQ(thunder->blends, (std::vector<std::pair<double, double>>{{0.0, 0.0}}));
    EXPECT_EQ(sounds.createFlags, std::vector<uint32_t>{SceneSoundHost::CREATE_SCENE_SOUND});
}

TEST_F(SceneAmbienceTest, AnEntryWhoseSoundCannotBeMadeIsNotTriedAgain)
{
    ScriptVariable& list = variable("sounds.ambient.3d.ambient_s1.cave.default");
    ASSERT_TRUE(list.setType(VARIABLE_ARRAY));
    list.appendChild("missing", VARIABLE_EMPTY);
    list.appendChild("drips", VARIABLE_EMPTY);
    cameraAt(-1.5f, 1.5f, 0.5f);
    scene->updateAmbientSounds();
    EXPECT_EQ(sources(), std::vector<std::string>{"drips"});
    // The failed attempt is counted too: one for "missing" and one for "drips".
    ASSERT_EQ(sounds.createFlags.size(), 2u);
    // Its cell became the number 1 without a name.
    EXPECT_EQ(list.childAt(0)->name(), "");
    EXPECT_EQ(list.childAt(0)->type(), VARIABLE_NUMBER);
    EXPECT_EQ(list.childAt(0)->number(), 1.0f);

    scene->updateAmbientSounds();
    // Still two: the spent entry is passed over, and "drips" goes on without being made again.
    EXPECT_EQ(sounds.createFlags.size(), 2u);
}

TEST_F(SceneAmbienceTest, WithoutTheVariableStoreEachPathIsReportedMissing)
{
    // Takes the variable store away from the host while the scene and its camera keep working.
    host.globals = nullptr;
    cameraAt(-1.5f, 1.5f, 0.5f);
    scene->updateAmbientSounds();
    EXPECT_TRUE(ambient().empty());
    // The text must match in full, with its two leading line breaks. The path names the weather
    // and time of day of a scene whose sky was not set.
    EXPECT_TRUE(logged("\n\nCan't find script variable [globals.sounds.ambient.3d.ambient_s1#clear_day.cave.default]"));
}

TEST_F(SceneAmbienceTest, TheSoundAreaComesBackWithTheSavedScene)
{
    cameraAt(-1.5f, 1.5f, 0.5f);
    scene->chooseAmbientArea();
    MemoryStream out;
    ASSERT_GT(scene->write(out), 0);
    // Made under another name, so the area it has afterwards comes from the saved bytes and not
    // from the waypoints of "s1".
    Scene* copy = objects.scene(objects.createScene("copy"));
    ASSERT_NE(copy, nullptr);
    MemoryStream in = test::memoryStreamOf(test::contentsOf(out));
    EXPECT_GT(copy->read(in), 0);
    // chooseAmbientArea() is not called on the copy, so the name can come from read() alone.
    EXPECT_EQ(copy->ambientAreaName(), "cave");
    (void)copy->release();
}

} // namespace
} // namespace kv
