// A 640 x 480 Theora frame, its decode and its conversion to B, G, R, A
// measured apart: the conversion used to be nine tenths of a frame's cost
// and is to stay within twice the decode (`convert_per_decode` at most 2).
// The movie is the sample's lighthouse beam, made by the movie writer.
#include "core/stream/MemoryStream.h"
#include "kvmovie/MovieWriter.h"
#include "render/resource/movie/TheoraDecoder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace kv {
namespace {

constexpr int32_t MOVIE_BENCH_FRAMES = 30;

const std::vector<uint8_t>& lighthouse640()
{
    static const std::vector<uint8_t> bytes = encodeTheora(lighthouseClip(640, 480, MOVIE_BENCH_FRAMES));
    return bytes;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void TheoraFrame640(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = lighthouse640();
    MemoryStream stream;
    TheoraDecoder decoder;
    const auto size = static_cast<int32_t>(bytes.size());
    const bool written = !bytes.empty() && stream.write(bytes.data(), size) == size;
    (void)stream.setPosition(0);
    if (!written || !decoder.readHeaders(stream)) {
        state.SkipWithError("the movie writer's movie does not open");
        return;
    }
    double decoding = 0.0;
    double converting = 0.0;
    for (auto _ : state) {
        if (decoder.decodedFrames() == MOVIE_BENCH_FRAMES) {
            state.PauseTiming();
            decoder.rewind();
            state.ResumeTiming();
        }
        const auto start = std::chrono::steady_clock::now();
        decoder.decodeNextFrame();
        decoding += secondsSince(start);
        const auto decoded = std::chrono::steady_clock::now();
        decoder.outputFrame(nullptr, 0, 0);
        converting += secondsSince(decoded);
        benchmark::DoNotOptimize(decoder.frameBuffer().data());
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["decode_us"] = decoding / frames * 1e6;
    state.counters["convert_us"] = converting / frames * 1e6;
    state.counters["convert_per_decode"] = decoding > 0.0 ? converting / decoding : 0.0;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(TheoraFrame640)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace kv
