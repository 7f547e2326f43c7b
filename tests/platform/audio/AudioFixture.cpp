/*
 * Synthesises sine tones as PCM bytes, brings up an audio device over a null output, and measures
 * the interleaved stereo samples pulled from it. makeBuffer goes through the device that open
 * creates, so open has to succeed first; what the test then pulls from output_ is fed to rms or
 * sineSnr.
 */
#include "platform/audio/AudioFixture.h"

#include <cstring>
#include <numbers>

namespace kv::platform::test {

std::vector<uint8_t> sineBytes(uint32_t rate, uint16_t channels, uint32_t frames, double frequency, double amplitude)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(frames) * channels * 2);
    for (uint32_t i = 0; i < frames; ++i) {
        const auto value = static_cast<int16_t>(
            std::lround(amplitude * 32767.0 * std::sin(2.0 * std::numbers::pi * frequency * i / rate)));
        for (uint16_t c = 0; c < channels; ++c) {
            const size_t at = (static_cast<size_t>(i) * channels + c) * 2;
            // Low byte first, as 16-bit PCM is laid out: -2 is 0xfffe and becomes fe, ff.
            bytes[at] = static_cast<uint8_t>(value & 0xff);
            bytes[at + 1] = static_cast<uint8_t>((value >> 8) & 0xff);
        }
    }
    return bytes;
}

double rms(const std::vector<int16_t>& frames, int channel, size_t skipFrames)
{
    double sum = 0.0;
    size_t count = 0;
    // Indices count samples, two to a frame: skipping 3 frames on channel 1 starts at index 7. If
    // the skip reaches past the end, count stays 0 and the result is 0.
    for (size_t i = skipFrames * 2 + static_cast<size_t>(channel); i < frames.size(); i += 2, ++count)
        sum += static_cast<double>(frames[i]) * frames[i];
    return count ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
}

double sineSnr(const std::vector<int16_t>& frames, int channel, uint32_t rate, double frequency, size_t skipFrames)
{
    // Fit a sin + b cos by least squares over the whole range.
    double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
    const size_t count = frames.size() / 2;
    for (size_t i = skipFrames; i < count; ++i) {
        const double phase = 2.0 * std::numbers::pi * frequency * static_cast<double>(i) / rate;
        const double s = std::sin(phase);
        const double c = std::cos(phase);
        const double y = frames[i * 2 + static_cast<size_t>(channel)];
        ss += s * s;
        cc += c * c;
        sc += s * c;
        ys += y * s;
        yc += y * c;
    }
    // Cramer's rule on a*ss + b*sc = ys and a*sc + b*cc = yc. The range needs enough samples to
    // tell sine from cosine, or the determinant is zero.
    const double determinant = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / determinant;
    const double b = (yc * ss - ys * sc) / determinant;
    double signal = 0.0;
    double noise = 0.0;
    for (size_t i = skipFrames; i < count; ++i) {
        const double phase = 2.0 * std::numbers::pi * frequency * static_cast<double>(i) / rate;
        const double fit = a * std::sin(phase) + b * std::cos(phase);
        const double error = frames[i * 2 + static_cast<size_t>(channel)] - fit;
        signal += fit * fit;
        noise += error * error;
    }
    // The floor keeps an exact fit from dividing by zero.
    return 10.0 * std::log10(signal / std::max(noise, 1e-9));
}

void AudioFixture::open(uint32_t rate, uint32_t periodFrames)
{
    // The device takes ownership below, so the plain pointer is taken before the move and is valid
    // only while the device keeps the output.
    auto output = std::make_unique<NullAudioOutput>(periodFrames);
    output_ = output.get();
    device_ = std::make_unique<AudioDevice>(std::move(output));
    ASSERT_EQ(device_->setCooperativeLevel(DSSCL_PRIORITY), DS_OK);
    ASSERT_EQ(device_->setPrimaryFormat(pcmFormat(rate, 2)), DS_OK);
    ASSERT_EQ(device_->playPrimary(), DS_OK);
}

std::unique_ptr<AudioBuffer> AudioFixture::makeBuffer(const WaveFormat& format, uint32_t flags,
                                                      const std::vector<uint8_t>& bytes, uint32_t length)
{
    std::unique_ptr<AudioBuffer> buffer;
    BufferDescription description{flags, length ? length : static_cast<uint32_t>(bytes.size()), format};
    EXPECT_EQ(device_->createBuffer(description, buffer), DS_OK);
    if (!buffer)
        return buffer;
    AudioSpan first;
    AudioSpan second;
    EXPECT_EQ(buffer->lock(0, buffer->bytes(), first, second), DS_OK);
    // The modulo repeats the pattern: 4 bytes over a length of 10 end on byte 1. An empty pattern
    // is not allowed once there is a length to fill.
    for (uint32_t i = 0; i < first.length; ++i)
        first.bytes[i] = bytes[i % bytes.size()];
    EXPECT_EQ(buffer->unlock(first, second), DS_OK);
    return buffer;
}

} // namespace kv::platform::test
