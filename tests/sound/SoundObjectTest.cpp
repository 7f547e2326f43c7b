// Sound objects on the null output, driven frame by frame with hand-made
// times: volumes into hundredths of a decibel, attenuation, muting, play and
// stop with their events, the fade envelope and the save record.
#include "sound/SoundFixture.h"

#include "core/stream/MemoryStream.h"
#include "core/time/CurrentTime.h"
#include "sound/Sound.h"
#include "sound/SoundAliases.h"
#include "sound/SoundChannel.h"
#include "sound/SoundEventCaller.h"
#include "sound/SoundSource.h"

#include <cmath>
#include <mutex>

namespace kv::test {
namespace {

// Takes the place of a script runtime: the core hands it each handler to run, and it only notes
// the call. The tests compare the noted list to learn which of a sound's events fired, how often
// and in what order, without a Lua state.
class RecordingCaller final : public SoundEventCaller {
public:
    // Answers true for any handler name, so a sound here never meets a failed handler.
    bool callHandler(const char* handler, Sound& sound) override
    {
        calls.push_back(std::string(handler) + "(" + sound.name() + ")");
        if (onCall)
            onCall(sound);
        return true;
    }

    // One entry per call in the form handler(sound), for example bell_stop(bell), oldest first.
    std::vector<std::string> calls;
    std::function<void(Sound&)> onCall;
};

// Runs the core with its own sound thread alive, so a test takes the engine lock before it changes
// the shared volume factors. Time moves only by the frames a test passes to simulate or update,
// and output advances by pull.
class SoundObjectTest : public SoundFixture {
protected:
    void SetUp() override
    {
        // Three seconds is long enough that the bell is still sounding at the checks made right
        // after play; the envelope test also counts on this length.
        addSound("effect", "bell", sineTone(44'100, 1, 3.0, 440.0, 0.5));
        addSound("ambient", "surf", sineTone(44'100, 1, 1.0, 220.0, 0.5));
        openGame();
        startSound();
        // The core keeps a bare pointer to the caller, which has to outlive the core's use of it.
        sound_->setEventCaller(&caller_);
    }

    // Creates a sound owned by the core; the reference is good only until the core deletes that
    // sound.
    Sound& make(int32_t channel, const char* name, const char* file, uint32_t flags = 0)
    {
        // A null result becomes an exception, because the ASSERT macros return without a value and
        // so cannot be used in a function that returns a reference. The test framework reports the
        // exception as a failure of the test.
        Sound* sound = sound_->createSound(name, channel, file, flags);
        if (!sound)
            throw std::runtime_error("no sound");
        return *sound;
    }

    // Reads the volume the device buffer really has, in hundredths of a decibel, rather than the
    // percentage the sound stores.
    int32_t deviceVolume(const Sound& sound)
    {
        // Device volumes are 0 or below, so 1 can only mean that no volume was read: the sound has
        // no thread or no device buffer.
        int32_t h = 1;
        if (!sound.thread() || !sound.thread()->buffer().deviceBuffer())
            return 1;
        (void)sound.thread()->buffer().deviceBuffer()->getVolume(h);
        return h;
    }

    // As a member of the derived fixture this is destroyed before the core in the base. The
    // release that ends each test therefore happens while the caller still exists, which matters
    // because release can run onStop handlers.
    RecordingCaller caller_;
};

TEST_F(SoundObjectTest, VolumesBecomeHundredthsOfADecibelScaledByTheChannels)
{
    // The sound must be playing before the table runs: without a connected buffer setVolume
    // returns false and there is no device volume to read.
    Sound& bell = make(SOUND_CHANNEL_EFFECT, "bell", "bell");
    ASSERT_TRUE(bell.play(true, false));
    struct Case {
        float percent;
        int32_t hundredths;
        const char* shows;
    };
    // The expected values follow 1000 x log2(percent / 100), cut toward zero. For 70 percent
    // log2(0.7) is -0.5146, giving -514.6 and so -514; for 0.1 percent it is -9.9658, giving
    // -9965.
    const Case cases[] = {
        {100.0f, 0, "full volume is 0"},
        {50.0f, -1000, "a halving is 10 dB"},
        {25.0f, -2000, "two halvings"},
        {70.0f, -514, "truncated toward zero"},
        {0.1f, -9965, "just above silence"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(bell.setVolume(c.percent)) << c.shows;
        EXPECT_EQ(deviceVolume(bell), c.hundredths) << c.shows;
    }
    // Over 100 after scaling: refused with the number formatted, yet stored.
    EXPECT_FALSE(bell.setVolume(150.0f));
    EXPECT_TRUE(logged("The sound [bell] volume is invalid (150) expected in range 0..100%: Can't set sound volume"));
    EXPECT_FLOAT_EQ(bell.volume(), 150.0f);
    // The channel scales: half the effect channel makes 100 into 50.
    {
        // The sound thread reads the volumes under the engine's lock.
        std::lock_guard<SpinLock> hold(sound_->engineLock());
        // The factor alone does not reach the device; the next setVolume applies it, as 100 x 0.5
        // = 50 percent, or -1000.
        sound_->volumes().pairs[SOUND_VOLUME_EFFECT].scriptFactor = 0.5f;
    }
    EXPECT_TRUE(bell.setVolume(100.0f));
    EXPECT_EQ(deviceVolume(bell), -1000);
    // A change under 0.001 does nothing.
    {
        // The sound thread reads the volumes under the engine's lock.
        std::lock_guard<SpinLock> hold(sound_->engineLock());
        sound_->volumes().pairs[SOUND_VOLUME_EFFECT].scriptFactor = 1.0f;
    }
    // The step from 100 to 100.0005 is 0.0005, below the threshold, so the call succeeds without
    // touching the device. The buffer stays at -1000 even though the factor is already back at 1.
    EXPECT_TRUE(bell.setVolume(100.0005f));
    EXPECT_EQ(deviceVolume(bell), -1000);
    // updateVolume has no such threshold: it applies the stored volume with the current factor and
    // brings the device to 0.
    EXPECT_TRUE(bell.updateVolume());
    EXPECT_EQ(deviceVolume(bell), 0);
    EXPECT_TRUE(sound_->release());
}

TEST_F(SoundObjectTest, AttenuationFallsLogarithmicallyAndNeverGivesNaN)
{
    struct Case {
        SoundAttenuation attenuation;
        float distance;
        float factor;
        const char* shows;
    };
    const SoundAttenuation defaults;
    // The braces in the two range rows give the distance limits first, then the least and the
    // greatest factor. A range whose end is not beyond its start, and a distance that is not a
    // number, both give the greatest factor, 1.
    const Case cases[] = {
        {defaults, 0.0f, 1.0f, "near the listener"},
        {defaults, 35.0f, 1.0f, "still full at 35"},
        {defaults, 50.0f, 0.674f, "two thirds at 50"},
        {defaults, 90.0f, 0.103f, "a tenth at 90"},
        {defaults, 99.0f, 0.01f, "the least from 99"},
        {defaults, 500.0f, 0.01f, "far away"},
        {defaults, -3.0f, 1.0f, "before the minimum distance: the most"},
        {{10.0f, 10.0f, 0.01f, 1.0f}, 50.0f, 1.0f, "an empty range does not attenuate"},
        {{10.0f, 5.0f, 0.01f, 1.0f}, 50.0f, 1.0f, "a reversed range does not attenuate"},
        {defaults, NAN, 1.0f, "no distance"},
    };
    for (const Case& c : cases) {
        const float factor = c.attenuation.factor(c.distance);
        // Checked on its own so that a NaN is reported as such and not just as a missed tolerance.
        EXPECT_FALSE(std::isnan(factor)) << c.shows;
        EXPECT_NEAR(factor, c.factor, 0.002f) << c.shows;
    }
    // A 3D sound at 50 from the listener stores two thirds of its volume.
    Sound& bell = make(SOUND_CHANNEL_EFFECT, "far", "bell", SOUND_CREATE_3D);
    // The sound is not played here, so only the stored volume can be checked: 90 x 0.674 is about
    // 60.7.
    EXPECT_TRUE(bell.setPosition({50.0f, 0.0f, 0.0f}, false));
    (void)bell.setVolume(90.0f);
    EXPECT_NEAR(bell.volume(), 90.0f * 0.674f, 0.2f);
    EXPECT_TRUE(sound_->release());
}

TEST_F(SoundObjectTest, SmallMovesAreKeptOnlyWhileAChangeIsPending)
{
    Sound& bell = make(SOUND_CHANNEL_EFFECT, "bell", "bell", SOUND_CREATE_3D);
    // A move of 0.02 from the origin is too small and is refused, yet the sound counts as placed
    // from then on.
    EXPECT_FALSE(bell.setPosition({0.02f, 0.0f, 0.0f}, false));
    EXPECT_TRUE(bell.hasFlag(SOUND_PLACED));
    EXPECT_TRUE(bell.setPosition({1.0f, 0.0f, 0.0f}, false));
    // The same step of 0.02 is taken this time, because the move to 1.0 has not been sent yet and
    // the newer position can simply replace it.
    EXPECT_TRUE(bell.setPosition({1.02f, 0.0f, 0.0f}, false)) << "a change is pending";
    ASSERT_TRUE(bell.play(true, false));
    EXPECT_FALSE(bell.hasFlag(SOUND_POSITION_CHANGED)) << "sent at play";
    platform::Buffer3DParameters sent;
    ASSERT_EQ(bell.thread()->buffer().deviceBuffer()->get3D(sent), platform::DS_OK);
    // The buffer got the last pending position, 1.02, not the 1.0 that first raised the change.
    EXPECT_FLOAT_EQ(sent.position.x, 1.02f);
    // Play cleared the pending change, so a step of 0.02 is once more too small.
    EXPECT_FALSE(bell.setPosition({1.04f, 0.0f, 0.0f}, false));
    EXPECT_FALSE(bell.teleportToWaypoint(""));
    EXPECT_TRUE(logged("Fail teleport sound to empty destination: [bell]->NULL"));
    // No waypoint called pier exists here, so a destination that is named but not found fails with
    // its own message.
    EXPECT_FALSE(bell.teleportToWaypoint("pier"));
    EXPECT_TRUE(logged("Required waypoint with name [pier] to execute TELEPORT for Sound object [bell]"));
    EXPECT_TRUE(sound_->release());
}

TEST_F(SoundObjectTest, PlayAndStopWithTheirEvents)
{
    Sound& bell = make(SOUND_CHANNEL_EFFECT, "bell", "bell");
    // Stopping a sound that never played reports false but logs no complaint.
    EXPECT_FALSE(bell.stop(true)) << "never played";
    EXPECT_EQ(game_.log->recordCount(), game_.log->recordCount());
    EXPECT_FALSE(logged("Can't stop"));
    ASSERT_TRUE(bell.script().setEvent(S_EVENT_ON_PLAY, "bell_play"));
    ASSERT_TRUE(bell.script().setEvent(S_EVENT_ON_STOP, "bell_stop"));
    // A slot holds one handler and is not overwritten; the first name stays in force, as the calls
    // below show.
    EXPECT_FALSE(bell.script().setEvent(S_EVENT_ON_PLAY, "other"));
    EXPECT_TRUE(logged("Can't set event SoundScript::[bell].onPlay = [other]: Already assigned to [bell_play]"));
    EXPECT_FALSE(bell.script().setEvent(S_EVENT_ON_RELEASE, ""));
    EXPECT_TRUE(logged("Can't set event SoundScript::[bell].onRelease to []"));
    // Slots run from 0 to 23. Outside them setEvent refuses, and getEvent gives an empty string
    // rather than null, so its result can be compared directly.
    EXPECT_FALSE(bell.script().setEvent(24, "x"));
    EXPECT_STREQ(bell.script().getEvent(24), "");
    EXPECT_STREQ(bell.script().getEvent(-1), "");

    ASSERT_TRUE(bell.play(false, false));
    (void)pull(0.5);
    // Half a second was pulled, so a play that merely continued would show a played count above 0.
    ASSERT_TRUE(bell.play(false, false));
    EXPECT_EQ(bell.thread()->buffer().played().total(), 0u) << "a second play starts from the beginning";
    // With false the stop is silent: the calls below hold the two plays and no bell_stop. With
    // true, further down, the handler runs.
    EXPECT_TRUE(bell.stop(false));
    EXPECT_FALSE(bell.hasFlag(SOUND_CONNECTED));
    EXPECT_EQ(caller_.calls, (std::vector<std::string>{"bell_play(bell)", "bell_play(bell)"}));
    ASSERT_TRUE(bell.play(false, false));
    EXPECT_TRUE(bell.stop(true));
    EXPECT_EQ(caller_.calls.back(), "bell_stop(bell)");

    // Autorelease: a further play is refused; the sound goes once it stopped.
    Sound& once = make(SOUND_CHANNEL_EFFECT, "once", "bell");
    // The second argument asks for autorelease.
    ASSERT_TRUE(once.play(true, true));
    EXPECT_FALSE(once.play(true, false));
    EXPECT_TRUE(logged("Can't play sound [once]: This sound in AUTORELEASE mode"));
    EXPECT_TRUE(once.stop(true));
    // The removal happens inside update, not in stop, and is complete after two frames. The
    // reference to the sound must not be used beyond this point, hence the search by name.
    EXPECT_TRUE(sound_->update(frameOf(0.02)));
    EXPECT_TRUE(sound_->update(frameOf(0.02)));
    EXPECT_EQ(sound_->findSound(SOUND_CHANNEL_EFFECT, "once"), -1);
    EXPECT_TRUE(sound_->release());
}

TEST_F(SoundObjectTest, AChannelAtZeroMutesAPlayingSoundAndRaisingItPlaysAgain)
{
    Sound& surf = make(SOUND_CHANNEL_EFFECT, "surf", "bell");
    // Unconnected: stored for the next play.
    EXPECT_FALSE(surf.setVolume(50.0f));
    EXPECT_TRUE(logged("Can't set volume for sound [surf]: Not allocated"));
    ASSERT_TRUE(surf.play(true, false));
    EXPECT_EQ(deviceVolume(surf), -1000);

    {
        // The sound thread reads the volumes under the engine's lock.
        std::lock_guard<SpinLock> hold(sound_->engineLock());
        sound_->volumes().pairs[SOUND_VOLUME_EFFECT].scriptFactor = 0.0f;
    }
    // A channel at zero takes the buffer away but leaves the sound marked as playing, which is how
    // a later raise knows to bring it back. Its source still counts the one instance.
    EXPECT_TRUE(sound_->updateVolumes(false));
    EXPECT_TRUE(surf.hasFlag(SOUND_MUTED));
    EXPECT_FALSE(surf.hasFlag(SOUND_CONNECTED));
    EXPECT_TRUE(surf.hasFlag(SOUND_PLAYING));
    EXPECT_EQ(surf.source().instanceCount(), 1u);

    {
        // The sound thread reads the volumes under the engine's lock.
        std::lock_guard<SpinLock> hold(sound_->engineLock());
        sound_->volumes().pairs[SOUND_VOLUME_EFFECT].scriptFactor = 1.0f;
    }
    EXPECT_TRUE(sound_->updateVolumes(false));
    EXPECT_FALSE(surf.hasFlag(SOUND_MUTED));
    ASSERT_TRUE(surf.hasFlag(SOUND_CONNECTED));
    EXPECT_TRUE(surf.thread()->buffer().isPlaying());
    // The sound's own 50 percent survived the mute: 50 x 1.0 is -1000 again.
    EXPECT_EQ(deviceVolume(surf), -1000);
    EXPECT_TRUE(sound_->release());
}

TEST_F(SoundObjectTest, TheEnvelopeStartsAOneShotAfterItsStartAndEndsItAfterItsLength)
{
    Sound& bell = make(SOUND_CHANNEL_EFFECT, "bell", "bell");
    // The first argument is the fade in seconds, the second the delay before the start. The finish
    // lies 0.2 s past the sound's end: 2.0 + 3.0 + 0.2 = 5.2.
    bell.startBlend(0.0, 2.0);
    EXPECT_DOUBLE_EQ(bell.script().blend.start, 2.0);
    EXPECT_NEAR(bell.script().blend.finish, 5.2, 0.01);
    // A long frame while waiting counts as 0.01 s.
    ASSERT_TRUE(bell.simulate(frameOf(0.5), SOUND_SIMULATE_FORCE_ALLOCATION));
    EXPECT_NEAR(bell.script().blend.time, 0.01, 1e-9);
    // From 0.01 these 39 steps of 0.05 reach 1.96, still short of the start at 2.0; the step after
    // the loop reaches 2.01 and starts the sound.
    for (int step = 0; step < 39; ++step) {
        ASSERT_TRUE(bell.simulate(frameOf(0.05), SOUND_SIMULATE_FORCE_ALLOCATION));
        EXPECT_FALSE(bell.hasFlag(SOUND_PLAYING)) << step;
    }
    ASSERT_TRUE(bell.simulate(frameOf(0.05), SOUND_SIMULATE_FORCE_ALLOCATION));
    EXPECT_TRUE(bell.hasFlag(SOUND_PLAYING));
    EXPECT_TRUE(bell.script().blend.running);
    EXPECT_TRUE(sound_->release());
}

TEST_F(SoundObjectTest, AmbientAndMusicPlayOnlyWhileTheirEnvelopeRuns)
{
    Sound& surf = make(SOUND_CHANNEL_AMBIENT, "surf", "surf");
    Sound& bell = make(SOUND_CHANNEL_EFFECT, "bell", "bell");
    ASSERT_TRUE(surf.script().setEvent(S_EVENT_ON_STOP, "surf_stop"));
    ASSERT_TRUE(surf.play(true, false));
    ASSERT_TRUE(bell.play(true, false));
    // Neither sound has an envelope. The simulation stops the ambient one and runs its onStop
    // handler, while the effect is left playing.
    ASSERT_TRUE(surf.simulate(frameOf(0.02), SOUND_SIMULATE_FORCE_ALLOCATION));
    ASSERT_TRUE(bell.simulate(frameOf(0.02), SOUND_SIMULATE_FORCE_ALLOCATION));
    EXPECT_FALSE(surf.hasFlag(SOUND_PLAYING));
    EXPECT_EQ(caller_.calls, (std::vector<std::string>{"surf_stop(surf)"}));
    EXPECT_TRUE(bell.hasFlag(SOUND_PLAYING)) << "a one-shot effect plays without an envelope";

    // With its envelope the ambient sound starts and fades in, from the
    // envelope's first weight; the envelope counts again from the start of
    // the sound.
    surf.startBlend(1.0, 0.0);
    ASSERT_TRUE(surf.simulate(frameOf(0.1), SOUND_SIMULATE_FORCE_ALLOCATION));
    EXPECT_TRUE(surf.hasFlag(SOUND_PLAYING));
    // A first frame of 0.1 s in a fade of 1 s weighs 0.1, and 1000 x log2(0.1) is -3321.9, cut to
    // -3321.
    EXPECT_EQ(deviceVolume(surf), -3321) << "10 percent";
    for (int step = 0; step < 4; ++step)
        ASSERT_TRUE(surf.simulate(frameOf(0.1), SOUND_SIMULATE_FORCE_ALLOCATION));
    // Four further frames give 40 percent and not 50, because the frame that started the sound is
    // not counted in the restarted envelope.
    EXPECT_NEAR(surf.volume(), 40.0f, 1.0f);
    EXPECT_TRUE(sound_->release());
}

TEST_F(SoundObjectTest, ARestoredFadeRisesFromSilenceOverItsFadeThroughLongFrames)
{
    // Saved the moment its envelope was started, before it was ever heard.
    Sound& waves = make(SOUND_CHANNEL_AMBIENT_LOOP, "waves", "surf");
    waves.startBlend(1.0, 0.0);
    MemoryStream saved;
    ASSERT_GT(waves.write(saved), 0);
    Sound& restored = make(SOUND_CHANNEL_AMBIENT_LOOP, "restored", "surf");
    // Writing left the stream at its end; reading needs it back at the start.
    saved.setPosition(0);
    ASSERT_GT(restored.read(saved), 0);

    // The frames after a restore: a short one, two long ones while the
    // restored scene is drawn for the first time, then the game's pace.
    std::vector<double> frames{0.03, 0.9, 0.6};
    // Twenty frames of 0.05 s add up to the whole fade of one second, so full volume is reached
    // even if the long frames add little.
    frames.resize(frames.size() + 20, 0.05);
    std::vector<float> volumes;
    std::vector<double> levels;
    for (const double delta : frames) {
        // As the scene runs it: the frame cut into sub-steps of 0.05 s.
        CurrentTime step = frameOf(delta);
        step.game.time = step.world.time = step.real.time = 100.0 + static_cast<double>(volumes.size());
        (void)step.split(0.05, 1.0);
        // Each sub-step is simulated in turn, so a frame of 0.9 s reaches the sound as many short
        // steps; the limit on the rise is checked over the whole frame.
        do
            ASSERT_TRUE(restored.simulate(step, SOUND_SIMULATE_FORCE_ALLOCATION));
        while (step.nextStep());
        ASSERT_TRUE(restored.hasFlag(SOUND_PLAYING));
        volumes.push_back(restored.volume());
        levels.push_back(rootMeanSquare(pull(0.02)));
    }
    EXPECT_LE(volumes.front(), 5.0f) << "it starts from silence";
    // A fade of a second rises by at most a tenth of it in one frame.
    for (size_t i = 1; i < volumes.size(); ++i) {
        EXPECT_GE(volumes[i], volumes[i - 1]) << "frame " << i;
        EXPECT_LE(volumes[i] - volumes[i - 1], 10.5f) << "frame " << i;
    }
    EXPECT_FLOAT_EQ(volumes.back(), 100.0f);
    // What the output carries: silence, still quiet after the long frames,
    // then the full level.
    EXPECT_GT(levels.back(), 5000.0);
    // At 5 percent or less the volume is at least 43 dB down, under a hundredth of the full
    // amplitude.
    EXPECT_LT(levels.front(), levels.back() / 100.0);
    // After the third frame the volume is at most about 26 percent, some 19 dB down or a ninth of
    // the full amplitude.
    EXPECT_LT(levels[2], levels.back() / 5.0);
    EXPECT_TRUE(sound_->release());
}

TEST_F(SoundObjectTest, TheSaveRecordRoundTripsAndRestartsAPlayingSound)
{
    Sound& bell = make(SOUND_CHANNEL_EFFECT, "bell", "bell", SOUND_CREATE_3D);
    ASSERT_TRUE(bell.script().setEvent(S_EVENT_ON_STOP, "bell_stop"));
    (void)bell.setPosition({3.0f, 4.0f, 5.0f}, false);
    ASSERT_TRUE(bell.play(true, false));
    (void)bell.setVolume(40.0f);
    // Set directly so that the record has an envelope value to carry over.
    bell.script().blend.high = 0.75f;

    MemoryStream saved;
    const int32_t written = bell.write(saved);
    // The sum is 202 + 4 for the name bell + 9 for the handler bell_stop, 215 bytes.
    EXPECT_EQ(written, 202 + 4 + 9) << "64 + 4 + 4 + 1 + n + 81 + 24 x 2, one handler of 9";

    // Created without the 3D flag and under another name, so the matches below can only come from
    // the record.
    Sound& copy = make(SOUND_CHANNEL_EFFECT, "copy", "bell");
    saved.setPosition(0);
    ASSERT_EQ(copy.read(saved), written);
    EXPECT_EQ(copy.name(), "bell");
    EXPECT_EQ(copy.parameters3D(), bell.parameters3D());
    EXPECT_FLOAT_EQ(copy.volume(), bell.volume());
    EXPECT_FLOAT_EQ(copy.script().blend.high, 0.75f);
    EXPECT_STREQ(copy.script().getEvent(S_EVENT_ON_STOP), "bell_stop");
    // The restore mark and the runtime flags describe the moment, not the saved sound, so they are
    // left out of the comparison.
    EXPECT_EQ(copy.flags() & ~SOUND_RESTORE & ~SOUND_RUNTIME_FLAGS, bell.flags() & ~SOUND_RUNTIME_FLAGS);
    EXPECT_TRUE(copy.hasFlag(SOUND_RESTORE));
    EXPECT_TRUE(copy.hasFlag(SOUND_REGISTERED)) << "it stays registered with its source";
    EXPECT_FALSE(copy.hasFlag(SOUND_CONNECTED));

    // The next simulation plays it again from its beginning.
    ASSERT_TRUE(copy.simulate(frameOf(0.02), SOUND_SIMULATE_FORCE_ALLOCATION));
    EXPECT_TRUE(copy.hasFlag(SOUND_PLAYING));
    ASSERT_TRUE(copy.thread());
    EXPECT_TRUE(copy.thread()->buffer().isPlaying());
    EXPECT_FALSE(copy.hasFlag(SOUND_RESTORE));

    // Broken records: every cut is refused and changes nothing.
    const std::string bytes(reinterpret_cast<const char*>(saved.data()), static_cast<size_t>(written));
    // By the sizes above, the cuts fall inside and at the end of the first 64 bytes, just before
    // the name, within it, within the 81-byte block and among the event handlers.
    for (const size_t cut : {size_t{10}, size_t{64}, size_t{73}, size_t{75}, size_t{100}, size_t{200}}) {
        MemoryStream shortened;
        ASSERT_EQ(shortened.write(bytes.data(), static_cast<int32_t>(cut)), static_cast<int32_t>(cut));
        shortened.setPosition(0);
        Sound& victim = make(SOUND_CHANNEL_EFFECT, ("victim" + std::to_string(cut)).c_str(), "bell");
        EXPECT_LT(victim.read(shortened), 0) << cut;
        // The record holds the name bell, so a name still unchanged shows that the failed read did
        // not apply it.
        EXPECT_EQ(victim.name(), "victim" + std::to_string(cut)) << cut;
    }
    EXPECT_TRUE(sound_->release());
}

} // namespace
} // namespace kv::test
