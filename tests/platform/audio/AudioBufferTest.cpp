// The secondary buffers of the audio device on the null output: locking in
// two spans, cursors, one-shot and looping play, duplicates and the refusals.
#include "platform/audio/AudioFixture.h"

namespace kv::platform::test {
namespace {

using AudioBufferTest = AudioFixture;

TEST_F(AudioBufferTest, LockWrapsAtTheRingEndInTwoSpans)
{
    // Stereo 16-bit frames take 4 bytes, so the ring holds 1000 of them. Offset 3999 in the table
    // shows that a lock need not start on a frame.
    auto buffer = makeBuffer(pcmFormat(44'100, 2), DSBCAPS_CTRLVOLUME, std::vector<uint8_t>(4000, 0));
    ASSERT_TRUE(buffer);
    struct Case {
        uint32_t offset, bytes, first, second;
        AudioResult result;
    };
    // The first span runs to the ring's end at most and the second holds the rest: 1600 bytes from
    // 3000 split into 4000 - 3000 = 1000 and 600. Refused locks expect both lengths to be 0.
    const Case cases[] = {
        {0, 4000, 4000, 0, DS_OK},        // the whole ring in one span
        {3000, 1000, 1000, 0, DS_OK},     // up to the end exactly
        {3000, 1600, 1000, 600, DS_OK},   // past the end: the rest from the start
        {3999, 4000, 1, 3999, DS_OK},     // the whole ring from its last byte
        {4000, 4, 0, 0, DSERR_INVALIDPARAM}, // an offset outside the ring
        {0, 4004, 0, 0, DSERR_INVALIDPARAM}, // more than the ring
        {8, 0, 0, 0, DSERR_INVALIDPARAM},    // nothing
    };
    for (const Case& c : cases) {
        AudioSpan first;
        AudioSpan second;
        EXPECT_EQ(buffer->lock(c.offset, c.bytes, first, second), c.result) << c.offset << "+" << c.bytes;
        EXPECT_EQ(first.length, c.first) << c.offset << "+" << c.bytes;
        EXPECT_EQ(second.length, c.second) << c.offset << "+" << c.bytes;
        if (c.result != DS_OK)
            continue;
        // What is written through the spans lands at the region's place in
        // the ring, the second span's at its start.
        std::fill(first.bytes, first.bytes + first.length, uint8_t{1});
        // A region that doesn't wrap has no second span to write.
        if (second.bytes)
            std::fill(second.bytes, second.bytes + second.length, uint8_t{2});
        ASSERT_EQ(buffer->unlock(first, second), DS_OK);
        AudioSpan whole;
        AudioSpan none;
        // With DSBLOCK_ENTIREBUFFER the offset and size are ignored, so the zero size refused in
        // the table is accepted here.
        ASSERT_EQ(buffer->lock(0, 0, whole, none, DSBLOCK_ENTIREBUFFER), DS_OK);
        ASSERT_EQ(whole.length, 4000u);
        for (uint32_t at = 0; at < 4000; ++at) {
            const bool inFirst = at >= c.offset && at < c.offset + c.first;
            // For 1600 bytes from 3000, bytes 3000 to 3999 hold 1, bytes 0 to 599 hold 2 and the
            // rest stay 0.
            const uint8_t expected = inFirst ? 1 : at < c.second ? 2 : 0;
            ASSERT_EQ(whole.bytes[at], expected) << c.offset << "+" << c.bytes << " at " << at;
        }
        // Back to zeros while the ring is still locked, as the next case counts on untouched bytes
        // reading 0.
        std::fill(whole.bytes, whole.bytes + whole.length, uint8_t{0});
        ASSERT_EQ(buffer->unlock(whole, none), DS_OK);
    }
    // Unlock takes back only what the last lock gave.
    AudioSpan first;
    AudioSpan second;
    ASSERT_EQ(buffer->lock(100, 8, first, second), DS_OK);
    uint8_t stray[8] = {};
    // First a pointer the lock never gave, then the right pointer with one byte too many. Neither
    // refusal ends the lock, so the matching unlock after them still succeeds.
    EXPECT_EQ(buffer->unlock({stray, 8}, {}), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->unlock({first.bytes, 9}, {}), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->unlock(first, second), DS_OK);
}

TEST_F(AudioBufferTest, TheWriteCursorLeadsThePlayCursorByOnePeriodInWholeBlocks)
{
    // A mono 22,050 Hz buffer read by a 44,100 Hz output of 512-frame periods:
    // one period is 256 source frames, 512 bytes.
    auto buffer = makeBuffer(pcmFormat(22'050, 1), DSBCAPS_CTRLVOLUME, std::vector<uint8_t>(2, 0), 44'100);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->bytes(), 44'100u) << "the length is whole blocks";
    // Both start at 1 so that the zeros below must have been written by the call.
    uint32_t play = 1;
    uint32_t write = 1;
    ASSERT_EQ(buffer->getCurrentPosition(&play, &write), DS_OK);
    EXPECT_EQ(play, 0u);
    EXPECT_EQ(write, 0u) << "a stopped buffer has both cursors together";
    ASSERT_EQ(buffer->play(DSBPLAY_LOOPING), DS_OK);
    (void)output_->pull(1000);
    ASSERT_EQ(buffer->getCurrentPosition(&play, &write), DS_OK);
    EXPECT_EQ(play, 1000u) << "1000 output frames are 500 source frames";
    // One period ahead of the play cursor: 1000 + 512.
    EXPECT_EQ(write, 1512u);
    EXPECT_EQ(play % 2, 0u);
    // The cursors wrap with the ring.
    (void)output_->pull(44'100);
    ASSERT_EQ(buffer->getCurrentPosition(&play, &write), DS_OK);
    // 44,100 output frames are 22,050 source frames, or 44,100 bytes: exactly one turn of the
    // ring, which brings the cursor back to 1000.
    EXPECT_EQ(play, (1000u + 44'100u) % 44'100u);
}

TEST_F(AudioBufferTest, AOneShotBufferStopsAtItsEndAndALoopKeepsPlaying)
{
    // 4410 frames are a tenth of a second and hold 100 whole cycles of 1000 Hz, so the loop joins
    // without a jump.
    const auto tone = sineBytes(44'100, 1, 4410, 1000.0, 0.5);
    auto once = makeBuffer(pcmFormat(44'100, 1), DSBCAPS_CTRLVOLUME, tone);
    auto loop = makeBuffer(pcmFormat(44'100, 1), DSBCAPS_CTRLVOLUME, tone);
    ASSERT_TRUE(once && loop);
    ASSERT_EQ(once->play(0), DS_OK);
    ASSERT_EQ(loop->play(DSBPLAY_LOOPING), DS_OK);
    uint32_t status = 0;
    (void)output_->pull(4000);
    // 4000 of the 4410 frames are played. The next 500 bring the total to 4500, past the end of
    // the one-shot and into the loop's second round.
    ASSERT_EQ(once->getStatus(status), DS_OK);
    EXPECT_EQ(status, DSBSTATUS_PLAYING);
    (void)output_->pull(500);
    ASSERT_EQ(once->getStatus(status), DS_OK);
    EXPECT_EQ(status, 0u) << "past its last frame";
    ASSERT_EQ(loop->getStatus(status), DS_OK);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    // What follows holds the loop alone: one tone at both sides.
    const auto after = output_->pull(4410);
    // A sine's RMS is its peak over the square root of 2, here about 11,585. A one-shot still
    // sounding would push the level outside the tolerance.
    EXPECT_NEAR(rms(after, 0), 0.5 * 32767 / std::sqrt(2.0), 60.0);
    ASSERT_EQ(loop->stop(), DS_OK);
    EXPECT_EQ(rms(output_->pull(1000), 0), 0.0) << "a stopped loop stops";
}

TEST_F(AudioBufferTest, ADuplicateSharesTheSamplesAndOutlivesItsOriginal)
{
    auto original = makeBuffer(pcmFormat(44'100, 1), DSBCAPS_CTRLVOLUME, sineBytes(44'100, 1, 4410, 1000.0, 0.25));
    ASSERT_TRUE(original);
    std::unique_ptr<AudioBuffer> copy;
    ASSERT_EQ(device_->duplicateBuffer(*original, copy), DS_OK);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->bytes(), original->bytes());
    // Both start before anything is pulled, so they run in phase and their peaks add: 0.25 + 0.25
    // gives 0.5, well below full scale.
    ASSERT_EQ(original->play(DSBPLAY_LOOPING), DS_OK);
    ASSERT_EQ(copy->play(DSBPLAY_LOOPING), DS_OK);
    const double both = rms(output_->pull(4410), 0);
    EXPECT_NEAR(both, 2 * 0.25 * 32767 / std::sqrt(2.0), 60.0) << "two voices of the same samples add up";
    // Destroyed while playing, which must neither stop the copy nor take the shared samples away.
    original.reset();
    const double alone = rms(output_->pull(4410), 0);
    EXPECT_NEAR(alone, 0.25 * 32767 / std::sqrt(2.0), 30.0) << "the copy plays on alone";
    // A write through the copy is heard: the samples are the copy's too.
    AudioSpan first;
    AudioSpan second;
    ASSERT_EQ(copy->lock(0, copy->bytes(), first, second), DS_OK);
    // A lock of the full length from offset 0 doesn't wrap, so the first span covers all the
    // samples and the second needs no fill.
    std::fill(first.bytes, first.bytes + first.length, 0);
    ASSERT_EQ(copy->unlock(first, second), DS_OK);
    EXPECT_EQ(rms(output_->pull(4410), 0), 0.0);
}

TEST_F(AudioBufferTest, BuffersTheDeviceCannotMakeAreRefused)
{
    struct Case {
        uint32_t flags;
        WaveFormat format;
        uint32_t bytes;
        AudioResult result;
        const char* what;
    };
    // The hand-written formats each break one thing. Three channels of 16 bits do make a 6-byte
    // block, so only the channel count is at fault; stereo needs a 4-byte block, not 2. The two
    // rates sit on either side of the limit, and 2 bytes are half a stereo block.
    const Case cases[] = {
        {DSBCAPS_CTRL3D, pcmFormat(44'100, 2), 4000, DSERR_INVALIDPARAM, "3D on stereo"},
        {DSBCAPS_CTRL3D, pcmFormat(44'100, 1), 4000, DS_OK, "3D on mono"},
        {0, pcmFormat(200'001, 1), 4000, DSERR_BADFORMAT, "a rate above the maximum"},
        {0, pcmFormat(200'000, 1), 4000, DS_OK, "the maximum rate"},
        {0, {WAVE_FORMAT_PCM, 3, 44'100, 44'100 * 6, 6, 16}, 4000, DSERR_BADFORMAT, "three channels"},
        {0, {WAVE_FORMAT_PCM, 2, 44'100, 44'100 * 4, 2, 16}, 4000, DSERR_BADFORMAT, "a wrong block"},
        {0, pcmFormat(44'100, 2), 2, DSERR_INVALIDPARAM, "less than a block"},
        {DSBCAPS_PRIMARYBUFFER, pcmFormat(44'100, 2), 4000, DSERR_INVALIDPARAM, "a second primary buffer"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<AudioBuffer> buffer;
        EXPECT_EQ(device_->createBuffer({c.flags, c.bytes, c.format}, buffer), c.result) << c.what;
        // A refusal must also leave the pointer empty, not only return its error code.
        EXPECT_EQ(buffer != nullptr, c.result == DS_OK) << c.what;
    }
}

TEST_F(AudioBufferTest, AnInactiveDeviceIsSilentWhileItsCursorsMoveOn)
{
    auto buffer = makeBuffer(pcmFormat(44'100, 1), DSBCAPS_CTRLVOLUME, sineBytes(44'100, 1, 4410, 1000.0, 0.5));
    ASSERT_TRUE(buffer);
    ASSERT_EQ(buffer->play(DSBPLAY_LOOPING), DS_OK);
    device_->setActive(false);
    EXPECT_EQ(rms(output_->pull(1000), 0), 0.0);
    uint32_t play = 0;
    // The write cursor isn't wanted here, and null may be passed for it.
    ASSERT_EQ(buffer->getCurrentPosition(&play, nullptr), DS_OK);
    // 1000 frames of 2 bytes were passed over in silence, at equal input and output rates.
    EXPECT_EQ(play, 2000u);
    device_->setActive(true);
    // The buffer was not started again. The bound is far below the tone's RMS of about 11,585,
    // since it only has to tell sound from silence.
    EXPECT_GT(rms(output_->pull(1000), 0), 1000.0);
}

} // namespace
} // namespace kv::platform::test
