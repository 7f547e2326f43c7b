// A device over the null output, started at 44,100 Hz, and the measures the
// tests read from what it mixed.
#pragma once

#include "platform/audio/AudioDevice.h"
#include "platform/audio/NullAudioOutput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace kv::platform::test {

inline WaveFormat pcmFormat(uint32_t rate, uint16_t channels)
{
    const auto block = static_cast<uint16_t>(channels * 2);
    return {WAVE_FORMAT_PCM, channels, rate, rate * block, block, 16};
}

// A sine of `frequency` Hz at `amplitude` of full scale as 16-bit PCM bytes.
std::vector<uint8_t> sineBytes(uint32_t rate, uint16_t channels, uint32_t frames, double frequency, double amplitude);

// Root mean square of one channel (0 left, 1 right) of interleaved stereo,
// skipping `skipFrames` at the start.
double rms(const std::vector<int16_t>& frames, int channel, size_t skipFrames = 0);
// Level in dB of `value` against `reference`.
inline double decibels(double value, double reference) { return 20.0 * std::log10(value / reference); }
// Signal-to-noise ratio in dB of one channel against the best-fitting sine of
// `frequency` (least squares), the error being everything else.
double sineSnr(const std::vector<int16_t>& frames, int channel, uint32_t rate, double frequency, size_t skipFrames);

class AudioFixture : public ::testing::Test {
protected:
    void SetUp() override { open(44'100); }

    void open(uint32_t rate, uint32_t periodFrames = 512);
    // A buffer of the format, filled with `bytes` (repeated to its length).
    std::unique_ptr<AudioBuffer> makeBuffer(const WaveFormat& format, uint32_t flags, const std::vector<uint8_t>& bytes,
                                            uint32_t length = 0);

    NullAudioOutput* output_ = nullptr;
    std::unique_ptr<AudioDevice> device_;
};

} // namespace kv::platform::test
