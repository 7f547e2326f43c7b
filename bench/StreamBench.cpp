// Baselines for the byte streams: packed-block write and read of 1 MiB, and
// memory-stream append throughput.
#include "core/stream/MemoryStream.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace kv {
namespace {

constexpr int32_t MEBIBYTE = 1 << 20;
constexpr int32_t LEVEL = 6;

enum Contents : int64_t { CONTENTS_TEXT = 0, CONTENTS_NOISE = 1 };

std::vector<uint8_t> sampleBytes(int64_t contents)
{
    std::vector<uint8_t> bytes(MEBIBYTE);
    if (contents == CONTENTS_NOISE) {
        std::mt19937 random(1234);
        for (uint8_t& byte : bytes)
            byte = static_cast<uint8_t>(random());
        return bytes;
    }
    const std::string line = "The keeper climbed the stairs of the lighthouse with a lamp. ";
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(line[i % line.size()] + (i / 4096) % 3);
    return bytes;
}

MemoryStream streamOf(const std::vector<uint8_t>& bytes)
{
    MemoryStream stream;
    // The tests check these results; the benchmark only times the calls.
    (void)stream.write(bytes.data(), static_cast<int32_t>(bytes.size()));
    return stream;
}

void packedBlockWrite(benchmark::State& state)
{
    const MemoryStream source = streamOf(sampleBytes(state.range(0)));
    MemoryStream target;
    for (auto _ : state) {
        target.release();
        benchmark::DoNotOptimize(source.writePacked(target, LEVEL, true));
    }
    state.SetBytesProcessed(state.iterations() * MEBIBYTE);
    state.SetLabel(state.range(0) == CONTENTS_NOISE ? "incompressible" : "compressible");
}
BENCHMARK(packedBlockWrite)->Arg(CONTENTS_TEXT)->Arg(CONTENTS_NOISE)->Unit(benchmark::kMillisecond);

void packedBlockRead(benchmark::State& state)
{
    MemoryStream block;
    // The tests check these results; the benchmark only times the calls.
    (void)streamOf(sampleBytes(state.range(0))).writePacked(block, LEVEL, true);
    const bool direct = state.range(1) != 0;
    MemoryStream target;
    for (auto _ : state) {
        block.setPosition(0);
        benchmark::DoNotOptimize(target.readPacked(block, block.size(), direct));
    }
    state.SetBytesProcessed(state.iterations() * MEBIBYTE);
    state.SetLabel(std::string(state.range(0) == CONTENTS_NOISE ? "incompressible" : "compressible") +
                   (direct ? ", direct" : ""));
}
BENCHMARK(packedBlockRead)
    ->Args({CONTENTS_TEXT, 0})
    ->Args({CONTENTS_TEXT, 1})
    ->Args({CONTENTS_NOISE, 0})
    ->Args({CONTENTS_NOISE, 1})
    ->Unit(benchmark::kMillisecond);

// Appends 1 MiB in pieces of range(0) bytes to a fresh stream.
void memoryStreamAppend(benchmark::State& state)
{
    const auto piece = static_cast<int32_t>(state.range(0));
    const bool doubleOnGrow = state.range(1) != 0;
    const std::vector<uint8_t> bytes(static_cast<size_t>(piece), 0x5a);
    for (auto _ : state) {
        MemoryStream stream(doubleOnGrow);
        for (int32_t written = 0; written < MEBIBYTE; written += piece)
            // The tests check these results; the benchmark only times the calls.
            (void)stream.write(bytes.data(), piece);
        benchmark::DoNotOptimize(stream.data());
    }
    state.SetBytesProcessed(state.iterations() * MEBIBYTE);
    state.SetLabel(doubleOnGrow ? "doubleOnGrow" : "4 KiB steps");
}
BENCHMARK(memoryStreamAppend)->ArgsProduct({{16, 256, 4096}, {0, 1}})->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace kv
