// The engine's sound commands on the null output: a positional sound is
// placed by the device when soft attenuation is off, effect sounds start
// through their envelope and go once they ended.
#include "sound/SoundFixture.h"

#include "core/time/CurrentTime.h"
#include "sound/Sound.h"
#include "sound/SoundChannel.h"
#include "sound/SoundAliases.h"
#include "sound/SoundCommands.h"

#include <mutex>

#include <cmath>

namespace kv::test {
namespace {

using SoundCommandsTest = SoundFixture;

// The energy of the left and right samples of interleaved stereo.
std::pair<double, double> sideEnergies(const std::vector<int16_t>& samples)
{
    double left = 0.0;
    double right = 0.0;
    // Testing i + 1 keeps both samples of a pair in range: an odd last sample is left out, and an
    // empty block gives {0, 0}.
    for (size_t i = 0; i + 1 < samples.size(); i += 2) {
        // Squaring keeps the two halves of a wave from cancelling out, as they would in a plain
        // sum.
        left += static_cast<double>(samples[i]) * samples[i];
        right += static_cast<double>(samples[i + 1]) * samples[i + 1];
    }
    return {left, right};
}

TEST_F(SoundCommandsTest, APositionalSoundAtTheListenersRightIsLouderRight)
{
    addSound("effect", "knock", sineTone(44'100, 1, 0.5, 600.0, 0.5));
    openGame("[sound]\nuse_soft_3d_attenuation = no\n");
    startSound();
    ASSERT_TRUE(playPositionalSound(*sound_, nullptr, {4.0f, 0.0f, 0.0f}, "knock"));
    ASSERT_EQ(sound_->channelSounds(SOUND_CHANNEL_EFFECT).size(), 1u);
    const Sound& knock = *sound_->channelSounds(SOUND_CHANNEL_EFFECT).front();
    EXPECT_TRUE(knock.hasFlag(SOUND_POSITIONAL | SOUND_3D | SOUND_AUTORELEASE));
    EXPECT_FLOAT_EQ(knock.parameters3D().minDistance, 1.0f);
    // 0.3 s is less than the 0.5 s tone, so the sound doesn't end within the measured block.
    const auto [left, right] = sideEnergies(pull(0.3));
    EXPECT_GT(right, 0.0);
    // Twice the energy is about 1.41 times the amplitude, or 3 dB, so a slight lean to the right
    // is not enough.
    EXPECT_GT(right, 2.0 * left) << "left " << left << ", right " << right;
    EXPECT_TRUE(sound_->release());
}

TEST_F(SoundCommandsTest, EffectSoundsStartThroughTheirEnvelopeAndGoOnceTheyEnded)
{
    addSound("effect", "chime", sineTone(44'100, 1, 0.2, 800.0, 0.5));
    openGame();
    startSound();
    ASSERT_TRUE(playEffectSound(*sound_, "chime", 0.0f));
    ASSERT_TRUE(playEffectSound(*sound_, "chime", 0.0f));
    // An unknown sound name returns false and adds nothing: the count below is still the two
    // chimes.
    EXPECT_FALSE(playEffectSound(*sound_, "nothing", 0.0f));
    ASSERT_EQ(sound_->channelSounds(SOUND_CHANNEL_EFFECT).size(), 2u);
    // The reference points at a sound that the engine lets go of in the loop below, so it must not
    // be used after that.
    Sound& first = *sound_->channelSounds(SOUND_CHANNEL_EFFECT).front();
    EXPECT_TRUE(first.hasFlag(SOUND_RELEASE_AFTER_PLAYING));
    EXPECT_FALSE(first.hasFlag(SOUND_PLAYING)) << "it waits for its envelope";
    EXPECT_TRUE(sound_->update(frameOf(0.02)));
    EXPECT_TRUE(first.hasFlag(SOUND_PLAYING));
    // The limit of 200 rounds of 0.05 s, 10 s of sound for a 0.2 s chime, turns a sound that never
    // goes into a failure below instead of a hang.
    for (int i = 0; i < 200 && !sound_->channelSounds(SOUND_CHANNEL_EFFECT).empty(); ++i) {
        (void)pull(0.05);
        {
            // The sound thread's pass, at once: it finds the ended buffers.
            const std::lock_guard lock(sound_->engineLock());
            sound_->sources().serviceAll(0.0);
        }
        EXPECT_TRUE(sound_->update(frameOf(0.05)));
    }
    EXPECT_TRUE(sound_->channelSounds(SOUND_CHANNEL_EFFECT).empty()) << "both went by themselves";

    // Stopping needs a group name; null is refused and logged.
    EXPECT_FALSE(stopEffectSounds(*sound_, nullptr));
    EXPECT_TRUE(logged("Can't stop sound effects: required unique group name"));
    ASSERT_TRUE(sound_->createSound("door", SOUND_CHANNEL_EFFECT, "chime", 0));
    // The second "door" needs the flag, because a name already taken is otherwise refused. One
    // stop call by that name then removes both.
    ASSERT_TRUE(sound_->createSound("door", SOUND_CHANNEL_EFFECT, "chime", SOUND_CREATE_ALLOW_SAME_NAME));
    EXPECT_TRUE(stopEffectSounds(*sound_, "door"));
    EXPECT_TRUE(sound_->channelSounds(SOUND_CHANNEL_EFFECT).empty());
    EXPECT_TRUE(sound_->release());
}

} // namespace
} // namespace kv::test
