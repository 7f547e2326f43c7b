// Levels of the mixer, measured on what the null output pulls: volume in
// hundredths of a decibel, 3D distance and side, and the resampling of a
// 1 kHz tone from other rates.
#include "platform/audio/AudioFixture.h"

namespace kv::platform::test {
namespace {

using AudioMixerTest = AudioFixture;

constexpr double TONE = 0.5 * 32767.0 / 1.4142135623730951; // rms of a half-scale sine

TEST_F(AudioMixerTest, VolumeIsHundredthsOfADecibel)
{
    auto buffer = makeBuffer(pcmFormat(44'100, 1), DSBCAPS_CTRLVOLUME, sineBytes(44'100, 1, 4410, 1000.0, 0.5));
    ASSERT_TRUE(buffer);
    ASSERT_EQ(buffer->play(DSBPLAY_LOOPING), DS_OK);
    struct Case {
        int32_t volume;
        double gain;
    };
    const Case cases[] = {{0, 1.0}, {-600, 0.501}, {-1000, 0.316}, {-2000, 0.1}, {-10000, 0.0}};
    for (const Case& c : cases) {
        ASSERT_EQ(buffer->setVolume(c.volume), DS_OK);
        const auto frames = output_->pull(4410);
        EXPECT_NEAR(rms(frames, 0) / TONE, c.gain, 0.003) << c.volume;
        EXPECT_NEAR(rms(frames, 1) / TONE, c.gain, 0.003) << "mono plays on both sides at " << c.volume;
    }
    EXPECT_EQ(buffer->setVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->setVolume(-10001), DSERR_INVALIDPARAM);
}

class Mixer3DTest : public AudioFixture {
protected:
    void SetUp() override
    {
        AudioFixture::SetUp();
        buffer_ = makeBuffer(pcmFormat(44'100, 1), DSBCAPS_CTRLVOLUME | DSBCAPS_CTRL3D,
                             sineBytes(44'100, 1, 4410, 1000.0, 0.5));
        ASSERT_TRUE(buffer_);
        ASSERT_EQ(buffer_->play(DSBPLAY_LOOPING), DS_OK);
        ListenerParameters listener;
        listener.rolloffFactor = 0.2f;
        ASSERT_EQ(device_->setListener(listener, DS3D_IMMEDIATE), DS_OK);
    }
    // Left and right levels against the 2D level with the source at `position`.
    void levelsAt(const AudioVector& position, double& left, double& right)
    {
        Buffer3DParameters parameters;
        parameters.position = position;
        parameters.minDistance = 1.0f;
        parameters.maxDistance = 1000.0f;
        ASSERT_EQ(buffer_->set3D(parameters, DS3D_IMMEDIATE), DS_OK);
        const auto frames = output_->pull(4410);
        left = rms(frames, 0) / TONE;
        right = rms(frames, 1) / TONE;
    }
    std::unique_ptr<AudioBuffer> buffer_;
};

TEST_F(Mixer3DTest, RolloffOfAFifthFallsByOnePointTwoDecibelsPerDoubling)
{
    struct Case {
        float distance;
        double decibels;
    };
    // In front, so both sides are equal; inside the minimum distance 0 dB,
    // past the maximum the level stays.
    const Case cases[] = {{0.5f, 0.0}, {1.0f, 0.0}, {2.0f, -1.204}, {4.0f, -2.408}, {8.0f, -3.612},
                          {1000.0f, -12.0}, {4000.0f, -12.0}};
    for (const Case& c : cases) {
        double left = 0;
        double right = 0;
        levelsAt({0.0f, 0.0f, c.distance}, left, right);
        EXPECT_NEAR(20.0 * std::log10(left), c.decibels, 0.05) << c.distance;
        EXPECT_NEAR(left, right, 0.002) << c.distance;
    }
}

TEST_F(Mixer3DTest, ASourceOnTheRightIsLouderRight)
{
    struct Case {
        AudioVector position;
        double left, right;
        const char* what;
    };
    const double far = std::pow(10.0, -0.2 * std::log10(1.0)); // at distance 1: no attenuation
    const Case cases[] = {
        {{1.0f, 0.0f, 0.0f}, 0.0, far, "right, far channel silent"},
        {{-1.0f, 0.0f, 0.0f}, far, 0.0, "left"},
        {{0.0f, 0.0f, -1.0f}, far, far, "behind: centred"},
        {{0.70710678f, 0.0f, 0.70710678f}, 1.0 - 0.70710678, far, "front right"},
    };
    for (const Case& c : cases) {
        double left = 0;
        double right = 0;
        levelsAt(c.position, left, right);
        EXPECT_NEAR(left, c.left, 0.003) << c.what;
        EXPECT_NEAR(right, c.right, 0.003) << c.what;
    }
    // Turning the listener round puts the same source on the left.
    ListenerParameters turned;
    turned.rolloffFactor = 0.2f;
    turned.orientFront = {0.0f, 0.0f, -1.0f};
    ASSERT_EQ(device_->setListener(turned, DS3D_DEFERRED), DS_OK);
    double left = 0;
    double right = 0;
    levelsAt({1.0f, 0.0f, 0.0f}, left, right);
    EXPECT_NEAR(left, 0.0, 0.003) << "deferred: nothing changes before the commit";
    ASSERT_EQ(device_->commitDeferredSettings(), DS_OK);
    levelsAt({1.0f, 0.0f, 0.0f}, left, right);
    EXPECT_NEAR(left, 1.0, 0.003);
    EXPECT_NEAR(right, 0.0, 0.003);
}

class ResamplingTest : public AudioFixture, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(ResamplingTest, AThousandHertzToneKeepsItsLevelAndIsClean)
{
    const uint32_t rate = GetParam();
    // A whole number of periods, so the loop has no seam.
    auto buffer = makeBuffer(pcmFormat(rate, 1), DSBCAPS_CTRLVOLUME, sineBytes(rate, 1, rate, 1000.0, 0.5));
    ASSERT_TRUE(buffer);
    ASSERT_EQ(buffer->play(DSBPLAY_LOOPING), DS_OK);
    const auto frames = output_->pull(44'100);
    EXPECT_NEAR(decibels(rms(frames, 0), TONE), 0.0, 0.5);
    EXPECT_GE(sineSnr(frames, 0, 44'100, 1000.0, 0), 40.0);
}

INSTANTIATE_TEST_SUITE_P(Rates, ResamplingTest, ::testing::Values(22'050u, 48'000u));

} // namespace
} // namespace kv::platform::test
