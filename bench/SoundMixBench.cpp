// The mixer's cost: 32 voices (mono and stereo, some at 22,050 Hz so they
// are resampled, half of them placed in 3D) mixed at 44.1 kHz in periods of
// 512 frames. The goal is at most 1% of one core: one second of output
// (SoundMix/44100) in at most 10 ms.
#include "platform/audio/AudioDevice.h"
#include "platform/audio/NullAudioOutput.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace kv::platform {
namespace {

constexpr int VOICE_COUNT = 32;

WaveFormat format(uint32_t rate, uint16_t channels)
{
    const auto block = static_cast<uint16_t>(channels * 2);
    return {WAVE_FORMAT_PCM, channels, rate, rate * block, block, 16};
}

void SoundMix(benchmark::State& state)
{
    auto output = std::make_unique<NullAudioOutput>(512);
    NullAudioOutput* pull = output.get();
    AudioDevice device(std::move(output));
    (void)device.setCooperativeLevel(DSSCL_PRIORITY);
    (void)device.setPrimaryFormat(format(44'100, 2));
    (void)device.playPrimary();
    std::vector<std::unique_ptr<AudioBuffer>> buffers;
    for (int i = 0; i < VOICE_COUNT; ++i) {
        const bool placed = i % 2 == 0;
        const uint16_t channels = placed || i % 3 == 0 ? 1 : 2;
        const uint32_t rate = i % 4 == 1 ? 22'050 : 44'100;
        std::unique_ptr<AudioBuffer> buffer;
        const uint32_t flags = DSBCAPS_CTRLVOLUME | (placed ? DSBCAPS_CTRL3D : 0);
        (void)device.createBuffer({flags, rate * channels * 2, format(rate, channels)}, buffer);
        AudioSpan first;
        AudioSpan second;
        (void)buffer->lock(0, buffer->bytes(), first, second);
        for (uint32_t b = 0; b < first.length; ++b)
            first.bytes[b] = static_cast<uint8_t>((b * 37u + static_cast<uint32_t>(i)) & 0x7f);
        (void)buffer->unlock(first, second);
        (void)buffer->setVolume(-600 - 50 * i);
        if (placed) {
            Buffer3DParameters parameters;
            parameters.position = {static_cast<float>(i % 7) - 3.0f, 0.0f, static_cast<float>(i % 5) + 1.0f};
            (void)buffer->set3D(parameters, DS3D_IMMEDIATE);
        }
        (void)buffer->play(DSBPLAY_LOOPING);
        buffers.push_back(std::move(buffer));
    }
    const auto frames = static_cast<uint32_t>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(pull->pull(frames));
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(SoundMix)->Arg(44'100)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kv::platform
