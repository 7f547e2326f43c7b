// The scene's sound lists over a sound system of stand-in sounds: channel
// checks, names, deletion (also of a sound inside its own handler, and of a
// missing one with and without sound), the update's sweep of sounds that
// ask to be deleted, what Stillframe still reaches, the restart after a
// load, and the release that lets the scripts hear every sound stop.
#include "core/log/Logger.h"
#include "core/time/CurrentTime.h"
#include "scene/FakeSceneHost.h"
#include "scene/ObjectRepository.h"
#include "scene/Scene.h"
#include "scene/SceneSoundHost.h"
#include "scene/StandInSounds.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kv {
namespace {

using test::StandInSound;
using test::StandInSoundHost;

// Channels run from 0 to 4, and the scene's log calls this one "ambient".
constexpr int32_t AMBIENT = 2;

class SceneSoundsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The sound host is in place before the scene is created, so no scene call finds the host
        // without one.
        host.soundHost = &sounds;
        objects.setHost(&host);
        scene = objects.scene(objects.createScene("harbour"));
        ASSERT_NE(scene, nullptr);
        log->clear();
    }
    // Releasing stops sounds that still play and so may run onStop. A handler that captures a
    // test's locals must therefore leave nothing playing when the test ends. The result is dropped
    // because one test has already released the scene itself.
    void TearDown() override { (void)scene->release(); }

    // Matches a record's whole text, anywhere since the last clear. Clear the log first when an
    // earlier call could have written the same message.
    bool logged(const std::string& text)
    {
        for (int32_t i = 0; i < log->recordCount(); ++i)
            if (log->record(i).text == text)
                return true;
        return false;
    }
    // Returns null when the scene refuses the sound, for example for a name already taken in the
    // channel.
    StandInSound* add(const char* name, int32_t channel = AMBIENT)
    {
        GameObject* made = scene->addSound(name, channel, 0, "surf");
        return made ? &StandInSoundHost::of(*made) : nullptr;
    }
    // Keeps the order of the scene's list, so a test can see which entry moved. An entry without a
    // sound shows as "-".
    std::vector<std::string> names(int32_t channel = AMBIENT)
    {
        std::vector<std::string> out;
        for (int32_t i = 0; i < scene->soundCount(channel); ++i)
            out.push_back(scene->sound(channel, i) ? scene->sound(channel, i)->name() : "-");
        return out;
    }

    // Members are destroyed in reverse order, so the repository goes first, while the host, the
    // sounds and the log it may still use exist.
    ScopedLogger log;
    StandInSoundHost sounds;
    test::FakeSceneHost host;
    ObjectRepository objects;
    Scene* scene = nullptr;
    CurrentTime time;
};

TEST_F(SceneSoundsTest, AChannelOutsideTheFiveIsAnInvalidSoundIndex)
{
    ASSERT_NE(add("waves"), nullptr);
    // These are the nearest values outside the valid range 0 to 4. The log is cleared before each
    // call because all three write the same text, and an earlier record would satisfy a later
    // check.
    for (const int32_t channel : {5, -1}) {
        SCOPED_TRACE(channel);
        log->clear();
        EXPECT_EQ(scene->findSound(channel, "waves"), -1);
        EXPECT_TRUE(logged("INVALID SOUND INDEX"));
        log->clear();
        EXPECT_EQ(scene->sound(channel, 0), nullptr);
        EXPECT_TRUE(logged("INVALID SOUND INDEX"));
        log->clear();
        EXPECT_EQ(scene->addSound("gulls", channel, 0, "surf"), nullptr);
        EXPECT_TRUE(logged("INVALID SOUND INDEX"));
    }
    EXPECT_EQ(scene->findSound(AMBIENT, "waves"), 0);
    EXPECT_EQ(scene->sound(AMBIENT, 1), nullptr);
    EXPECT_EQ(scene->sound(AMBIENT, -1), nullptr);
}

TEST_F(SceneSoundsTest, NamesAreUniqueWithinAChannelAndUnnamedSoundsAreNotTested)
{
    ASSERT_NE(add("waves"), nullptr);
    EXPECT_EQ(add("waves"), nullptr);
    EXPECT_TRUE(logged("Scene sound [waves] already exist in scene [harbour]"));
    EXPECT_NE(add("waves", 0), nullptr) << "another channel";
    EXPECT_NE(add(nullptr), nullptr);
    EXPECT_NE(add(nullptr), nullptr);
    // Five adds leave three entries here: the second "waves" was refused and one went to channel
    // 0. Both unnamed sounds report the same name, which shows that it is not checked for
    // uniqueness.
    EXPECT_EQ(names(), (std::vector<std::string>{"waves", "auto-sound-id", "auto-sound-id"}));
    // Every sound is made as the scene's own.
    for (const uint32_t flags : sounds.createFlags)
        EXPECT_EQ(flags & SceneSoundHost::CREATE_SCENE_SOUND, SceneSoundHost::CREATE_SCENE_SOUND);
    // Lookups never match an empty name; a sound that was not made leaves no entry.
    EXPECT_EQ(scene->findSound(AMBIENT, ""), -1);
    EXPECT_EQ(scene->findSound(AMBIENT, nullptr), -1);
    EXPECT_EQ(scene->addSound("lost", AMBIENT, 0, "missing"), nullptr);
    EXPECT_EQ(scene->soundCount(AMBIENT), 3);
}

TEST_F(SceneSoundsTest, AMissingSoundDeletesSilentlyOnlyWhileSoundsCannotBeHeard)
{
    struct Case {
        bool silenced;
        bool result;
        bool message;
    };
    for (const Case c : {Case{true, true, false}, Case{false, false, true}}) {
        SCOPED_TRACE(c.silenced);
        sounds.silenced = c.silenced;
        log->clear();
        EXPECT_EQ(scene->deleteSound(AMBIENT, "ghost"), c.result);
        EXPECT_EQ(logged("Can't find scene sound [ghost]: Sound Delete failed"), c.message);
        // The count also catches a message other than the expected one.
        EXPECT_EQ(log->recordCount(), c.message ? 1 : 0);
    }
}

TEST_F(SceneSoundsTest, DeletingStopsAPlayingSoundAndMovesTheLastEntryIntoItsPlace)
{
    StandInSound* waves = add("waves");
    ASSERT_TRUE(add("gulls") && add("bell"));
    ASSERT_TRUE(sounds.playSound(*waves));
    // The link is taken before the deletion, because the pointer must not be used afterwards. The
    // repository can still be asked about the link.
    const int32_t link = waves->selfLink();
    EXPECT_TRUE(scene->deleteSound(AMBIENT, "waves"));
    EXPECT_EQ(sounds.stops, (std::vector<std::string>{"waves heard"}));
    EXPECT_FALSE(objects.alive(link));
    // The list was waves, gulls, bell. Removing index 0 puts bell there and leaves gulls at 1, so
    // an index held across a deletion may name another sound.
    EXPECT_EQ(names(), (std::vector<std::string>{"bell", "gulls"}));
    EXPECT_FALSE(scene->deleteSoundAt(AMBIENT, 7, "none"));
    EXPECT_TRUE(logged("Can't delete NULL scene sound 7"));
}

TEST_F(SceneSoundsTest, ASoundCannotDeleteItselfFromItsOwnHandler)
{
    StandInSound* waves = add("waves");
    ASSERT_TRUE(waves && add("gulls"));
    ASSERT_TRUE(sounds.playSound(*waves));
    std::vector<bool> results;
    // The handler deletes its own sound, and then another one.
    sounds.onStop = [&](const std::string& name) {
        results.push_back(scene->deleteSound(AMBIENT, name.c_str()));
        // Gulls never played, so deleting it does not run this handler again, and the results stay
        // at two entries. It also shortens the list while the outer deletion of waves is still
        // under way, which must then still remove the right entry.
        results.push_back(scene->deleteSound(AMBIENT, "gulls"));
    };
    EXPECT_TRUE(scene->deleteSound(AMBIENT, "waves"));
    EXPECT_EQ(results, (std::vector<bool>{false, true}));
    EXPECT_TRUE(logged("Sound [waves] try to delete self from our event handler"));
    EXPECT_EQ(scene->soundCount(AMBIENT), 0) << "the handler's deletion and then its own";
}

TEST_F(SceneSoundsTest, UpdateDeletesEverySoundThatAsksToBeDeleted)
{
    StandInSound* a = add("a");
    ASSERT_TRUE(a && add("b"));
    StandInSound* c = add("c");
    ASSERT_TRUE(c && add("d", 0));
    // Deleting a from a, b, c moves c into slot 0. A sweep that simply stepped on to slot 1 would
    // miss c, so two marked sounds at the ends test this.
    a->flags |= SceneSoundHost::SOUND_DELETE_PENDING;
    c->flags |= SceneSoundHost::SOUND_DELETE_PENDING;
    EXPECT_TRUE(scene->update(time, 0));
    EXPECT_EQ(names(), (std::vector<std::string>{"b"}));
    EXPECT_EQ(names(0), (std::vector<std::string>{"d"}));
    // One that refuses to go (inside its handler) is passed over.
    StandInSound* e = add("e");
    ASSERT_NE(e, nullptr);
    e->flags |= SceneSoundHost::SOUND_DELETE_PENDING | SceneSoundHost::SOUND_IN_EVENT;
    EXPECT_TRUE(scene->update(time, 0));
    EXPECT_EQ(names(), (std::vector<std::string>{"b", "e"}));
    // Clears the in-handler mark, so that the release in TearDown does not meet a sound that
    // refuses deletion.
    e->flags = 0;
}

TEST_F(SceneSoundsTest, SoundsTakeEveryOperationAlsoInStillframeWithPhaseFlagsZero)
{
    StandInSound* waves = add("waves", 4);
    ASSERT_NE(waves, nullptr);
    for (const int32_t mode : {1, SceneHost::CAMERA_MODE_STILLFRAME}) {
        SCOPED_TRACE(mode);
        host.cameraMode = mode;
        // The counters start again for each mode, so the second pass cannot succeed on the first
        // one's calls.
        waves->simulatePhases.clear();
        waves->updates = 0;
        waves->frameUpdates = 0;
        scene->sceneFlags |= Scene::SCENE_FORCE_DUE;
        EXPECT_TRUE(scene->frameUpdate(time, 0));
        EXPECT_TRUE(scene->simulate(time, 0));
        EXPECT_TRUE(scene->update(time, 0));
        EXPECT_EQ(waves->simulatePhases, (std::vector<int32_t>{0}));
        EXPECT_EQ(waves->updates, 1);
        EXPECT_EQ(waves->frameUpdates, 1);
    }
}

TEST_F(SceneSoundsTest, RestoringStartsAgainWhatWasPlayingWhenSaved)
{
    // The flags and fading are the state before restoring; plays, simulates and playing are what
    // is expected after it.
    struct Case {
        const char* name;
        uint32_t flags;
        bool fading;
        int32_t plays;
        int32_t simulates;
        bool playing;
    };
    // Only the plain playing sound is played again. The fading one loses its playing flag and gets
    // one simulate call instead, while the connected and registered one is left untouched.
    const Case cases[] = {
        {"stopped", 0, false, 0, 0, false},
        {"playing", SceneSoundHost::SOUND_PLAYING, false, 1, 0, true},
        // Its envelope starts it, at its own weight.
        {"fading", SceneSoundHost::SOUND_PLAYING, true, 0, 1, false},
        {"on stack",
            SceneSoundHost::SOUND_PLAYING | SceneSoundHost::SOUND_CONNECTED | SceneSoundHost::SOUND_REGISTERED, false,
            0, 0, true},
    };
    std::vector<StandInSound*> made;
    for (const Case& c : cases) {
        made.push_back(add(c.name));
        ASSERT_NE(made.back(), nullptr);
        made.back()->flags = c.flags;
        made.back()->fading = c.fading;
    }
    EXPECT_TRUE(scene->restoreSounds(time));
    for (size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(made[i]->plays, cases[i].plays);
        EXPECT_EQ(static_cast<int32_t>(made[i]->simulatePhases.size()), cases[i].simulates);
        EXPECT_EQ((made[i]->flags & SceneSoundHost::SOUND_PLAYING) != 0, cases[i].playing);
    }
    // An entry whose sound is gone ends it.
    objects.destroy(made[1]->selfLink());
    log->clear();
    EXPECT_FALSE(scene->restoreSounds(time));
    EXPECT_TRUE(logged("The [ambient] sound [1] in scene [harbour] has NULL ptr"));
}

TEST_F(SceneSoundsTest, ReleasingLetsTheScriptsHearEverySoundStopWhileTheSceneLoads)
{
    StandInSound* waves = add("waves");
    StandInSound* bell = add("bell", 0);
    ASSERT_TRUE(waves && bell && add("quiet"));
    ASSERT_TRUE(sounds.playSound(*waves) && sounds.playSound(*bell));
    // The first handler starts one more sound, which goes too.
    sounds.onStop = [&](const std::string& name) {
        // Only bell may start the echo; otherwise the echo's own stop would add another, without
        // end.
        if (name == "bell") {
            StandInSound* echo = add("echo", 0);
            ASSERT_NE(echo, nullptr);
            EXPECT_TRUE(sounds.playSound(*echo));
        }
    };
    sounds.blocked = true;
    const int32_t live = objects.liveCount();
    EXPECT_TRUE(scene->release());
    // Channel 0 is emptied before channel 2, so the echo added there during the release goes
    // before waves. Quiet never played and leaves no stop.
    EXPECT_EQ(sounds.stops, (std::vector<std::string>{"bell heard", "dispatch", "echo heard", "dispatch",
                                "waves heard", "dispatch"}));
    EXPECT_TRUE(sounds.blocked);
    // Waves, bell and quiet are gone. The echo was made after the count and went too, so it does
    // not change the difference, and the scene object itself stays alive.
    EXPECT_EQ(objects.liveCount(), live - 3);
    for (int32_t channel = 0; channel < 5; ++channel)
        EXPECT_EQ(scene->soundCount(channel), 0);
}

} // namespace
} // namespace kv
