// The sound core: its start-up and what it logs, a machine without sound,
// the thread's life, and the global sounds' names.
#include "sound/SoundFixture.h"

#include "platform/audio/AudioDevice.h"
#include "platform/audio/NullAudioOutput.h"
#include "core/time/CurrentTime.h"
#include "platform/crash/CrashReports.h"
#include "sound/Sound.h"
#include "sound/SoundAliases.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

#include <mutex>

namespace kv::test {
namespace {

using SoundCoreTest = SoundFixture;

TEST_F(SoundCoreTest, StartingLogsTheDeviceAndThePrimaryFormat)
{
    openGame();
    startSound();
    EXPECT_TRUE(logged(std::string(100, '-')));
    EXPECT_TRUE(logged("Initialize sound:"));
    EXPECT_TRUE(logged("Sound: Use S/W sound"));
    // The null output has no hardware behind it, so the capabilities are all logged as zero.
    EXPECT_TRUE(logged("Total HW 3d buffers: 0\nTotal HW 3d streaming buffers: 0\nFree HW mem bytes: 0\n"
                       "Free HW mixing all buffers: 0\nPlay CPU overhead SW buffers: 0\nTotal HW memory: 0\n"));
    EXPECT_TRUE(logged("Set sound primary buffer quality to 44100Hz/16Bit/2Ch"));
    EXPECT_FALSE(logged("Device not support"));
    EXPECT_TRUE(sound_->hasListener());
    EXPECT_TRUE(sound_->threadRunning());
    // output_ is set when the fixture's factory runs during start-up; the device owns the object,
    // so the pointer is good only as long as the device lives.
    ASSERT_TRUE(output_ && output_->started());
    EXPECT_EQ(output_->rate(), 44'100u);
    // A second start is refused and logged rather than replacing the running device.
    EXPECT_FALSE(sound_->initialize());
    EXPECT_TRUE(logged("Sound device already initialized"));
}

TEST_F(SoundCoreTest, WithoutADeviceTheGameGoesOnWithoutSound)
{
    // The fixture's factory would hand out a working device, so the failure and its DSERR_NODRIVER
    // come from this setting.
    openGame("[sound]\ndisable_sound_device = yes\n");
    EXPECT_FALSE(sound_->initialize());
    EXPECT_TRUE(logged("Can't create DirectSound8 interface: [DSERR_NODRIVER]"));
    EXPECT_FALSE(sound_->hasDevice());
    EXPECT_FALSE(sound_->threadRunning());
    // Creating a global sound gives null without a device, while newSoundFromAlias below still
    // returns an object. Loading code can thus keep its pointers on a machine without sound.
    EXPECT_EQ(sound_->createSound(nullptr, SOUND_CHANNEL_EFFECT, "click", 0), nullptr);
    // Loading still gets its dummy sounds.
    SoundSource* source = sound_->sources().findOrAdd(SOUND_CHANNEL_EFFECT, "click", "direct");
    ASSERT_TRUE(source);
    EXPECT_TRUE(sound_->newSoundFromAlias(*source, "loaded", 0, true, true));
}

// A device that can be created but turns down each cooperative level it is asked for, which drives
// start-up through its fallbacks to the final failure. Its output is a null one, so no sound
// hardware is involved.
class RefusingDevice final : public platform::AudioDevice {
public:
    RefusingDevice() : AudioDevice(std::make_unique<platform::NullAudioOutput>()) {}
    platform::AudioResult setCooperativeLevel(uint32_t) override { return platform::DSERR_ALLOCATED; }
};

TEST_F(SoundCoreTest, WhenEveryCooperativeLevelFailsFourErrorsAreLogged)
{
    openGame();
    // Replaces the core that openGame made, so that the factory hands out the refusing device. The
    // log belongs to the game and goes on collecting.
    sound_ = std::make_unique<SoundCore>([](std::unique_ptr<platform::AudioDevice>& device) {
        device = std::make_unique<RefusingDevice>();
        return platform::DS_OK;
    });
    EXPECT_FALSE(sound_->initialize());
    // The counts add up to four: one plain message, one EXCLUSIVE and two NORMAL. The plain text
    // doesn't match the others, because their level name stands between "device" and
    // "cooperative".
    EXPECT_EQ(countLogged("Can't set DirectSound8 device cooperative level"), 1);
    EXPECT_EQ(countLogged("Can't set DirectSound8 device EXCLUSIVE cooperative level"), 1);
    EXPECT_EQ(countLogged("Can't set DirectSound8 device NORMAL cooperative level"), 2);
    EXPECT_FALSE(sound_->threadRunning());
}

TEST_F(SoundCoreTest, TheThreadEndsWithTheCoreAlsoWhilePaused)
{
    openGame();
    startSound();
    // A few passes run on the real clock.
    EXPECT_TRUE(waitUntil([&] { return sound_->threadPasses() >= 2; }));
    // Two passes have been seen by now, so the pause meets a thread that is really running.
    // Release and destruction must then get it to end without the pause being lifted first.
    sound_->setPaused(true);
    EXPECT_TRUE(sound_->release());
    sound_.reset();
    // Reaching here means the destructor joined the thread.
    SUCCEED();
}

TEST_F(SoundCoreTest, GlobalSoundsAreNamedOnceAndFoundByTheirFiles)
{
    addSound("effect", "click", sineTone(44'100, 1, 0.2, 1000.0, 0.5));
    openGame();
    startSound();
    Sound* automatic = sound_->createSound(nullptr, SOUND_CHANNEL_EFFECT, "click", 0);
    ASSERT_TRUE(automatic);
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    EXPECT_EQ(automatic->name().rfind("AUTO-effect-", 0), 0u) << automatic->name();
    // The prefix "AUTO-effect-" has 12 characters and 8 hexadecimal digits follow, 12 + 8 = 20.
    // The check below therefore starts at index 12 and accepts upper-case digits only.
    ASSERT_EQ(automatic->name().size(), 20u);
    EXPECT_EQ(automatic->name().find_first_not_of("0123456789ABCDEF", 12), std::string::npos);
    EXPECT_TRUE(automatic->hasFlag(SOUND_REGISTERED));

    ASSERT_TRUE(sound_->createSound("door", SOUND_CHANNEL_EFFECT, "click", 0));
    // A taken name gives null and a log line and leaves the first sound in place. The flag on the
    // next creation lets a second sound share the name.
    EXPECT_EQ(sound_->createSound("door", SOUND_CHANNEL_EFFECT, "click", 0), nullptr);
    EXPECT_TRUE(logged("Global sound [door] already exist"));
    EXPECT_TRUE(sound_->createSound("door", SOUND_CHANNEL_EFFECT, "click", SOUND_CREATE_ALLOW_SAME_NAME));

    // No file was added for "bell", so the name is free but the resource is missing.
    EXPECT_EQ(sound_->createSound("bell", SOUND_CHANNEL_EFFECT, "bell", 0), nullptr);
    EXPECT_TRUE(logged("Sound resource [bell] NOT found: Fail create sounds object [bell]"));

    // One call removes both sounds called "door", which is why the lookup then gives -1 and a
    // second delete fails.
    EXPECT_TRUE(sound_->deleteByName(SOUND_CHANNEL_EFFECT, "door", true));
    EXPECT_EQ(sound_->findSound(SOUND_CHANNEL_EFFECT, "door"), -1) << "both sounds of the name";
    EXPECT_FALSE(sound_->deleteByName(SOUND_CHANNEL_EFFECT, "door", true));
    EXPECT_TRUE(logged("Can't find global sound [door]: Sound Delete failed"));

    // With the master volume at 0 only dummies are made.
    {
        // The sound thread reads the volumes under the engine's lock.
        std::lock_guard<SpinLock> hold(sound_->engineLock());
        sound_->volumes().pairs[SOUND_VOLUME_MASTER].scriptFactor = 0.0f;
    }
    // The name is unused and the file exists, so null here comes from the silent master volume.
    EXPECT_EQ(sound_->createSound("quiet", SOUND_CHANNEL_EFFECT, "click", 0), nullptr);
    EXPECT_TRUE(sound_->release());
}

TEST_F(SoundCoreTest, TheListenerFollowsTheHostsPoseCommittedOncePerFrame)
{
    openGame();
    startSound();
    CurrentTime time;
    sound_->setActiveScene(1);
    // The host has no pose yet. The update still succeeds and leaves the device's orientation as
    // it was, while the rolloff factor reads 0.2.
    ASSERT_TRUE(sound_->update(time));
    platform::ListenerParameters listener;
    ASSERT_EQ(sound_->device()->getListener(listener), platform::DS_OK);
    EXPECT_EQ(listener.orientFront, (platform::AudioVector{0.0f, 0.0f, 1.0f})) << "no pose: unchanged";
    EXPECT_FLOAT_EQ(listener.rolloffFactor, 0.2f);
    host_.hasPose = true;
    host_.pose = {{1.0f, 2.0f, 3.0f}, {0.0f, -1.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}};
    ASSERT_TRUE(sound_->update(time));
    ASSERT_EQ(sound_->device()->getListener(listener), platform::DS_OK);
    EXPECT_EQ(listener.position, (platform::AudioVector{1.0f, 2.0f, 3.0f}));
    // Front is the negated third vector of the pose and top the negated second: (-1, 0, 0) becomes
    // (1, -0, -0), and (0, -1, 0) becomes (-0, 1, -0). The position is taken over unchanged.
    EXPECT_EQ(listener.orientFront, (platform::AudioVector{1.0f, -0.0f, -0.0f}));
    EXPECT_EQ(listener.orientTop, (platform::AudioVector{-0.0f, 1.0f, -0.0f}));
}

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {

TEST_F(SoundCoreTest, AnExceptionInAThreadPassWritesOneCrashReportAndTheThreadGoesOn)
{
    addSound("effect", "click", sineTone(44'100, 1, 0.2, 1000.0, 0.5));
    openGame();
    TempDir dir;
    // The report goes to a file because the code below runs in a child process, whose memory the
    // test can't read afterwards.
    const std::string log = dir.file("game.log");
    // The crash handlers and the sound thread are set up inside the child, so the test process
    // keeps its own handlers. _Exit ends the child without running destructors. Its codes tell the
    // cases apart: 2 when the source didn't open, 3 when it was still open after the wait, and 0
    // when it closed. Closing after both throws shows that the thread went on.
    EXPECT_EXIT(
        {
            platform::CrashReportSetup setup;
            setup.reportFile = log;
            platform::installCrashReports(setup);
            startSound();
            SoundSource* source = sound_->sources().findOrAdd(SOUND_CHANNEL_EFFECT, "click", "direct");
            if (!source->open())
                std::_Exit(2);
            // The idle source closes at the next pass, which reads the state
            // word: twice it throws.
            host_.throwsLeft = 2;
            sound_->context().gameTime = 100.0;
            (void)waitUntil([&] { return !source->isOpen() && host_.throwsLeft <= 0; });
            std::_Exit(source->isOpen() ? 3 : 0);
        },
        ::testing::ExitedWithCode(0), "");
    const std::string text = dir.read("game.log");
    EXPECT_NE(text.find("decoding sound buffers"), std::string::npos) << text;
    EXPECT_NE(text.find("state word unreadable"), std::string::npos) << text;
    size_t reports = 0;
    // The search resumes one character past each hit, so every report in the text is counted. Two
    // throws must leave exactly one.
    for (size_t at = text.find("Fatal exception"); at != std::string::npos; at = text.find("Fatal exception", at + 1))
        ++reports;
    EXPECT_EQ(reports, 1u) << text;
}

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {

TEST_F(SoundCoreTest, GlobalSoundsLeftAtDestructionGoBeforeTheirSources)
{
    addSound("effect", "click", sineTone(44'100, 1, 0.2, 1000.0, 0.5));
    openGame();
    startSound();
    Sound* sound = sound_->createSound("left", SOUND_CHANNEL_EFFECT, "click", 0);
    ASSERT_TRUE(sound);
    // The sound is connected before the core goes, so the destructor meets one in use and not
    // merely a registered name.
    ASSERT_TRUE(sound->connect(true, 0.0));
    // No release: the destructor alone lets everything go (the sanitizers
    // watch the order).
    sound_.reset();
    // The log outlives the core, so the destructor's message can be read here. The sound pointer
    // is dead by now and must not be used.
    EXPECT_TRUE(logged("Sound device not released."));
}

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {

TEST_F(SoundCoreTest, SettingsAndTheDefaultVolumesOfAnUnloadedSetup)
{
    openGame("[sound]\natten_max_sound_distance = 80\nduplicate_thread_cache_time = 2.5\n"
             "use_soft_3d_attenuation = no\n[setup-defaults]\ndef_volume_music = 0.25\n");
    // A core of its own is needed, because openGame sets all volumes of the fixture's core to 1,
    // which would hide the defaults.
    SoundCore core{platform::createNullAudioDevice};
    EXPECT_FLOAT_EQ(core.volumes().pairs[SOUND_VOLUME_MASTER].userVolume, 0.8f) << "built";
    EXPECT_FLOAT_EQ(core.volumes().pairs[SOUND_VOLUME_MUSIC].userVolume, 1.0f) << "built";
    readSoundSettings(settings_, core);
    const SoundSettings& settings = core.settings();
    // The settings text names neither the minimum distance nor the two attenuation values, so
    // these are defaults; 80 and 2.5 come from the text.
    EXPECT_FLOAT_EQ(settings.attenMinDistance, -2.0f);
    EXPECT_FLOAT_EQ(settings.attenMaxDistance, 80.0f);
    EXPECT_FLOAT_EQ(settings.attenMinValue, 0.01f);
    EXPECT_FLOAT_EQ(settings.attenMaxValue, 1.0f);
    EXPECT_FALSE(settings.softAttenuation);
    EXPECT_FLOAT_EQ(settings.duplicateCacheTime, 2.5f);
    EXPECT_FALSE(settings.disableDevice);
    // 0.25 is def_volume_music from the text. The other five slots keep their built-in defaults,
    // as the text has no key for them.
    const float expected[SOUND_VOLUME_COUNT] = {0.8f, 0.6f, 0.7f, 0.6f, 0.6f, 0.25f};
    for (int32_t slot = 0; slot < SOUND_VOLUME_COUNT; ++slot) {
        EXPECT_FLOAT_EQ(core.volumes().pairs[static_cast<size_t>(slot)].userVolume, expected[slot])
            << SoundVolumes::keyName(slot);
        EXPECT_FLOAT_EQ(core.volumes().pairs[static_cast<size_t>(slot)].scriptFactor, 1.0f);
    }
    // Volumes the user's setup loaded stay.
    SoundCore loaded{platform::createNullAudioDevice};
    // The flag must be set before the settings are read. Music then stays at the 1.0 it was built
    // with instead of taking the 0.25.
    loaded.volumes().loaded = true;
    readSoundSettings(settings_, loaded);
    EXPECT_FLOAT_EQ(loaded.volumes().pairs[SOUND_VOLUME_MUSIC].userVolume, 1.0f);
    // The defaults are process-wide: put the built-in ones back.
    IniConfig empty;
    // Without this, the music default of 0.25 would carry over into later tests of the same
    // process.
    readSoundSettings(empty, loaded);
}

} // namespace
} // namespace kv::test
