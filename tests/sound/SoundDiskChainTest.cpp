// The whole chain on SDL's disk audio driver: a static sound decoded into its
// buffer, mixed at -6 dB and written by SDL to a file, matches vorbisfile's
// PCM scaled by the gain once aligned on the first sound.
#include "sound/SoundFixture.h"

#include "platform/audio/AudioDevice.h"
#include "sound/SoundAliases.h"
#include "sound/SoundSource.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

#include <cmath>
#include <cstring>
#include <mutex>

namespace kv::test {
namespace {

size_t firstNonZero(const std::vector<int16_t>& samples)
{
    for (size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] != 0)
            return i;
    }
    return samples.size();
}

using SoundDiskChainTest = SoundFixture;

// The largest difference between what the file holds and the decoded PCM
// times `gain`, aligned on the first sample that is not silent; -1 when the
// file holds too little.
int worstDifference(const std::string& raw, const std::vector<uint8_t>& bytes, double gain)
{
    std::vector<int16_t> heard(raw.size() / 2);
    std::memcpy(heard.data(), raw.data(), heard.size() * 2);
    std::vector<int16_t> expected;
    for (const int16_t sample : decodePcm(bytes))
        expected.push_back(static_cast<int16_t>(std::lround(sample * gain)));
    const size_t heardStart = firstNonZero(heard) / 2 * 2;
    const size_t expectedStart = firstNonZero(expected) / 2 * 2;
    if (heardStart >= heard.size() || heard.size() - heardStart < expected.size() - expectedStart)
        return -1;
    int worst = 0;
    for (size_t i = expectedStart; i < expected.size(); ++i)
        worst = std::max(worst, std::abs(heard[heardStart + i - expectedStart] - expected[i]));
    return worst;
}

TEST_F(SoundDiskChainTest, AStaticSoundReachesTheFileAsDecodedTimesItsGain)
{
    TempDir dir;
    const std::string file = dir.file("out.raw");
    ScopedEnvironment environment;
    environment.set("SDL_AUDIODRIVER", "disk").set("SDL_DISKAUDIOFILE", file.c_str()).set("SDL_DISKAUDIODELAY", "0");

    const PcmSound tone = sineTone(44'100, 2, 0.3, 500.0, 0.5);
    const std::vector<uint8_t> bytes = encodeVorbis(tone);
    addSound("effect", "beep", tone);
    openGame();
    sound_ = std::make_unique<SoundCore>(platform::createSdlAudioDevice);
    sound_->setHost(&host_);
    sound_->setResources(game_.db.get());
    if (!sound_->initialize())
        GTEST_SKIP() << "SDL has no disk audio driver here";

    SoundSource* source = sound_->sources().findOrAdd(SOUND_CHANNEL_EFFECT, "beep", "direct");
    SoundThread* thread = source->acquireThread(false, true);
    ASSERT_TRUE(thread);
    SoundBuffer& buffer = thread->buffer();
    ASSERT_TRUE(buffer.isStatic());
    {
        const std::lock_guard lock(sound_->engineLock());
        ASSERT_TRUE(buffer.setVolume(-600));
        ASSERT_TRUE(buffer.play(false));
    }
    // The driver plays it in real time; the sound thread looks at it too.
    const auto playing = [&] {
        const std::lock_guard lock(sound_->engineLock());
        return buffer.queryStatus() && (buffer.status() & platform::DSBSTATUS_PLAYING);
    };
    EXPECT_TRUE(waitUntil([&] { return !playing(); })) << "the driver plays it to its end";
    ASSERT_TRUE(source->removeThread(0));
    sound_->sources().releaseAll();
    ASSERT_TRUE(sound_->release());
    sound_.reset();

    const int worst = worstDifference(dir.read("out.raw"), bytes, std::pow(10.0, -600 / 2000.0));
    EXPECT_GE(worst, 0) << "the file holds the whole sound";
    EXPECT_LE(worst, 2);
}

TEST_F(SoundDiskChainTest, AStreamKeptFilledByTheSoundThreadReachesTheFileWhole)
{
    TempDir dir;
    const std::string file = dir.file("out.raw");
    ScopedEnvironment environment;
    // The driver's own pacing: one period per period of real time.
    environment.set("SDL_AUDIODRIVER", "disk").set("SDL_DISKAUDIOFILE", file.c_str()).set("SDL_DISKAUDIODELAY",
                                                                                          nullptr);
    const PcmSound tone = sineTone(22'050, 1, 2.0, 700.0, 0.5);
    const std::vector<uint8_t> bytes = encodeVorbis(tone);
    addSound("effect", "drone", tone);
    openGame();
    sound_ = std::make_unique<SoundCore>(platform::createSdlAudioDevice);
    sound_->setHost(&host_);
    sound_->setResources(game_.db.get());
    for (auto& pair : sound_->volumes().pairs)
        pair = {1.0f, 1.0f};
    if (!sound_->initialize())
        GTEST_SKIP() << "SDL has no disk audio driver here";

    SoundSource* source = sound_->sources().findOrAdd(SOUND_CHANNEL_EFFECT, "drone", "direct");
    SoundThread* thread = source->acquireThread(false, true);
    ASSERT_TRUE(thread);
    SoundBuffer& buffer = thread->buffer();
    ASSERT_FALSE(buffer.isStatic()) << "two seconds stream through 1.5 s";
    {
        const std::lock_guard lock(sound_->engineLock());
        ASSERT_TRUE(buffer.play(false));
    }
    // The sound thread refills the ring and stops it after its end.
    EXPECT_TRUE(waitUntil([&] {
        const std::lock_guard lock(sound_->engineLock());
        return !buffer.isPlaying();
    }));
    {
        const std::lock_guard lock(sound_->engineLock());
        ASSERT_TRUE(source->removeThread(0));
    }
    sound_->sources().releaseAll();
    ASSERT_TRUE(sound_->release());
    sound_.reset();

    // The device resamples 22,050 Hz to 44,100: compare the left channel at
    // every other frame, where the interpolation lands on a source frame.
    const std::string raw = dir.read("out.raw");
    std::vector<int16_t> heard(raw.size() / 2);
    std::memcpy(heard.data(), raw.data(), heard.size() * 2);
    const std::vector<int16_t> expected = decodePcm(bytes);
    const size_t heardStart = firstNonZero(heard) / 2 * 2;
    const size_t expectedStart = firstNonZero(expected);
    ASSERT_LT(heardStart, heard.size());
    const size_t count = expected.size() - expectedStart;
    ASSERT_GE((heard.size() - heardStart) / 4, count) << "the whole sound reached the file";
    int worst = 0;
    for (size_t i = 0; i < count; ++i)
        worst = std::max(worst, std::abs(heard[heardStart + i * 4] - expected[expectedStart + i]));
    EXPECT_LE(worst, 2);
}

} // namespace
} // namespace kv::test
