// A buffer written by its owner while an output thread of its own mixes it,
// as SDL's audio thread does: bytes written ahead of the write cursor and
// given back with unlock are what the mixer plays, and (under
// ThreadSanitizer) the writes reach the mixer's thread through the device,
// not by luck of timing.
#include "platform/audio/AudioFixture.h"
#include "support/WaitUntil.h"

#include <atomic>
#include <cstring>
#include <thread>

namespace kv::platform::test {
namespace {

using kv::test::waitUntil;

// An output whose own thread pulls a period at a time, as many as the test
// grants, and counts them. The grants are relaxed: they hand the thread no
// view of what the test wrote, only the device may do that.
class ThreadedOutput final : public AudioOutput {
public:
    explicit ThreadedOutput(uint32_t periodFrames) : periodFrames_(periodFrames) {}
    ~ThreadedOutput() override { stop(); }

    bool start(uint32_t, AudioMixSource& source) override
    {
        running_ = true;
        thread_ = std::thread([this, &source] {
            std::vector<int16_t> frames(static_cast<size_t>(periodFrames_) * 2);
            for (;;) {
                // Idle until a grant or the stop: the wait is on the grant
                // itself, so it orders nothing either.
                granted_.wait(0, std::memory_order_relaxed);
                if (!running_)
                    return;
                source.mix(frames.data(), periodFrames_);
                lastPeak_.store(peak(frames), std::memory_order_relaxed);
                granted_.fetch_sub(1, std::memory_order_relaxed);
                periods_.fetch_add(1, std::memory_order_release);
            }
        });
        return true;
    }
    void stop() override
    {
        running_ = false;
        grant(1);
        if (thread_.joinable())
            thread_.join();
    }
    uint32_t periodFrames() const override { return periodFrames_; }

    void grant(int32_t periods)
    {
        granted_.fetch_add(periods, std::memory_order_relaxed);
        granted_.notify_one();
    }
    // Only acquires what the thread released: waiting on it orders nothing
    // the test does before the thread's next mix.
    int64_t periods() const { return periods_.load(std::memory_order_acquire); }
    int32_t lastPeak() const { return lastPeak_.load(std::memory_order_relaxed); }

private:
    static int32_t peak(const std::vector<int16_t>& frames)
    {
        int32_t high = 0;
        for (const int16_t sample : frames)
            high = std::max(high, std::abs(static_cast<int32_t>(sample)));
        return high;
    }

    const uint32_t periodFrames_;
    std::atomic<bool> running_ {false};
    std::atomic<int32_t> granted_ {0};
    std::atomic<int64_t> periods_ {0};
    std::atomic<int32_t> lastPeak_ {0};
    std::thread thread_;
};

// Lets the thread mix `count` more periods and waits (however long the
// machine takes) until it has.
bool periodsPass(ThreadedOutput& output, int32_t count)
{
    const int64_t target = output.periods() + count;
    output.grant(count);
    return waitUntil([&] { return output.periods() >= target; });
}

// A device whose primary buffer plays through a threaded output of
// PERIOD-frame periods.
class AudioThread : public ::testing::Test {
protected:
    static constexpr uint32_t PERIOD = 256;

    void SetUp() override
    {
        auto made = std::make_unique<ThreadedOutput>(PERIOD);
        thread = made.get();
        device = std::make_unique<AudioDevice>(std::move(made));
        ASSERT_EQ(device->setCooperativeLevel(DSSCL_PRIORITY), DS_OK);
        ASSERT_EQ(device->setPrimaryFormat(pcmFormat(44'100, 2)), DS_OK);
        ASSERT_EQ(device->playPrimary(), DS_OK);
    }

    ThreadedOutput* thread = nullptr;
    std::unique_ptr<AudioDevice> device;
};

TEST_F(AudioThread, BytesWrittenAheadOfTheWriteCursorAreWhatTheMixerThreadPlays)
{
    // A silent looping ring of sixteen periods.
    const WaveFormat format = pcmFormat(44'100, 2);
    const uint32_t ringBytes = PERIOD * 16 * format.blockAlign;
    std::unique_ptr<AudioBuffer> buffer;
    ASSERT_EQ(device->createBuffer({DSBCAPS_CTRLVOLUME, ringBytes, format}, buffer), DS_OK);
    ASSERT_EQ(buffer->play(DSBPLAY_LOOPING), DS_OK);
    ASSERT_TRUE(periodsPass(*thread, 2));
    EXPECT_EQ(thread->lastPeak(), 0);

    // Over the whole ring, a loud tone written region by region where the
    // owner may write (from the write cursor on) while the mixer waits; then
    // the mixer alone plays two periods of it.
    const std::vector<uint8_t> loud = sineBytes(44'100, 2, PERIOD * 4, 1'000.0, 0.8);
    for (int round = 0; round < 8; ++round) {
        uint32_t play = 0;
        uint32_t write = 0;
        ASSERT_EQ(buffer->getCurrentPosition(&play, &write), DS_OK);
        AudioSpan first;
        AudioSpan second;
        ASSERT_EQ(buffer->lock(write, static_cast<uint32_t>(loud.size()), first, second), DS_OK);
        std::memcpy(first.bytes, loud.data(), first.length);
        if (second.bytes)
            std::memcpy(second.bytes, loud.data() + first.length, second.length);
        ASSERT_EQ(buffer->unlock(first, second), DS_OK);
        ASSERT_TRUE(periodsPass(*thread, 2));
    }
    EXPECT_GT(thread->lastPeak(), 16'000) << "the mixer plays what was written";
    ASSERT_EQ(buffer->stop(), DS_OK);
    buffer.reset();
}

TEST_F(AudioThread, AWriterBehindThePlayCursorOnlyGlitchesTheSound)
{
    // A slow frame can leave a stream's writer behind the play cursor: it
    // then writes where the mixer is reading. The samples must still never
    // be written while the mixer's thread reads them.
    const WaveFormat format = pcmFormat(44'100, 2);
    const uint32_t ringBytes = PERIOD * 4 * format.blockAlign;
    std::unique_ptr<AudioBuffer> buffer;
    ASSERT_EQ(device->createBuffer({DSBCAPS_CTRLVOLUME, ringBytes, format}, buffer), DS_OK);
    ASSERT_EQ(buffer->play(DSBPLAY_LOOPING), DS_OK);

    // The mixer runs on by itself while the whole ring, the part it plays
    // included, is written over and over.
    const std::vector<uint8_t> loud = sineBytes(44'100, 2, PERIOD * 4, 1'000.0, 0.8);
    ASSERT_EQ(loud.size(), ringBytes);
    const int64_t mixedBefore = thread->periods();
    thread->grant(64);
    for (int round = 0; round < 32; ++round) {
        AudioSpan first;
        AudioSpan second;
        ASSERT_EQ(buffer->lock(0, 0, first, second, DSBLOCK_ENTIREBUFFER), DS_OK);
        std::memcpy(first.bytes, loud.data(), first.length);
        ASSERT_EQ(buffer->unlock(first, second), DS_OK);
    }
    ASSERT_TRUE(waitUntil([&] { return thread->periods() >= mixedBefore + 64; }));
    ASSERT_TRUE(periodsPass(*thread, 2));
    EXPECT_GT(thread->lastPeak(), 16'000) << "the mixer plays what was written";
    ASSERT_EQ(buffer->stop(), DS_OK);
    buffer.reset();
}

} // namespace
} // namespace kv::platform::test
