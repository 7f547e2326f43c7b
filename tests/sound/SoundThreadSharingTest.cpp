// The main thread and the sound thread on the same sources: the main thread
// adds sources, plays and gives back their instances and changes the volumes
// while the sound thread services them on its own clock. Under
// ThreadSanitizer this shows every shared list and buffer is reached under
// the engine lock; elsewhere it shows nothing is lost or left playing.
#include "sound/SoundFixture.h"

#include "sound/SoundAliases.h"
#include "sound/SoundSource.h"
#include "sound/SoundVolumes.h"
#include "support/WaitUntil.h"

#include <mutex>
#include <string>
#include <vector>

namespace kv::test {
namespace {

using SoundThreadSharing = SoundFixture;

// Waits (however long the machine takes) until the sound thread has run
// `passes` more passes than now; false only when it stopped running them.
bool soundThreadPasses(SoundCore& sound, int64_t passes)
{
    const int64_t target = sound.threadPasses() + passes;
    return waitUntil([&] { return sound.threadPasses() >= target; });
}

TEST_F(SoundThreadSharing, SourcesAddedPlayedAndGivenBackWhileTheSoundThreadServicesThem)
{
    constexpr int SOURCES = 24;
    std::vector<std::string> names;
    for (int i = 0; i < SOURCES; ++i) {
        names.push_back("tick" + std::to_string(i));
        // Static and streamed sounds: the thread fills the long ones.
        addSound("effect", names.back(), sineTone(22'050, 1, i % 3 == 0 ? 2.0 : 0.2, 400.0 + 10.0 * i, 0.3));
    }
    openGame();
    startSound();
    ASSERT_TRUE(soundThreadPasses(*sound_, 1));

    for (int round = 0; round < 3; ++round) {
        std::vector<std::pair<SoundSource*, SoundThread*>> playing;
        for (int i = 0; i < SOURCES; ++i) {
            SoundSource* source = sound_->sources().findOrAdd(SOUND_CHANNEL_EFFECT, names[i], "direct");
            ASSERT_TRUE(source);
            SoundThread* thread = source->acquireThread(false, true);
            ASSERT_TRUE(thread) << names[i];
            {
                const std::lock_guard lock(sound_->engineLock());
                ASSERT_TRUE(thread->buffer().play(false));
            }
            playing.emplace_back(source, thread);
            // The settings screen's volumes, as the player moves a slider.
            SoundVolumes volumes = sound_->volumes();
            volumes.pairs[SOUND_VOLUME_MASTER].userVolume = 0.5f + 0.02f * static_cast<float>(i);
            sound_->setVolumes(volumes);
            (void)output_->pull(256);
        }
        ASSERT_TRUE(soundThreadPasses(*sound_, 2));
        for (const auto& [source, thread] : playing)
            EXPECT_TRUE(source->releaseThread(thread)) << source->resourceName();
        ASSERT_TRUE(soundThreadPasses(*sound_, 1));
    }
    for (const std::string& name : names) {
        SoundSource* source = sound_->sources().findOrAdd(SOUND_CHANNEL_EFFECT, name, "direct");
        while (source->threadCount() > 0)
            ASSERT_TRUE(source->removeThread(0));
    }
    sound_->sources().releaseAll();
    EXPECT_FALSE(logged("Not all sounds released"));
}

} // namespace
} // namespace kv::test
