// The memory the GL driver (Mesa's software rasterizer) keeps for programs,
// on a plain GL program of its own (platform::GlReferencePrograms): the
// floor under the sample's whole-run peak that bench/process/startup.py
// --breakdown measures. Run it alone for a cold process, as the game is:
//
//   LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=2 kv_bench --benchmark_filter=BM_BareGlProgramsMemory
//
// Mesa's on-disk shader cache is off, as the game has it, unless
// MESA_SHADER_CACHE_DISABLE says otherwise (with the cache on and warm a
// program is read back from it and keeps much less: set
// MESA_SHADER_CACHE_DISABLE=false and run twice to see).
//
// Counters (resident memory, VmRSS): context_MB what making the context
// added (the driver's libraries as loaded), first_MB what the first program
// and its draw added (the compiler's and the code generator's one-time
// state), per_program_KB what each further program added, resident_MB the
// process at the end (its own executable and libraries included).
#include "platform/gfx/gl/GlReferencePrograms.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace kv::platform;

// The game's window (the sample's 1024 x 768).
constexpr int32_t DRIVER_MEMORY_WIDTH = 1024;
constexpr int32_t DRIVER_MEMORY_HEIGHT = 768;

// The process's resident memory now, in MB (0 where /proc has none).
double residentMegabytesNow()
{
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == "VmRSS:") {
            double kilobytes = 0;
            status >> kilobytes;
            return kilobytes / 1024.0;
        }
    }
    return 0;
}

void BM_BareGlProgramsMemory(benchmark::State& state)
{
    const auto count = static_cast<int32_t>(state.range(0));
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    for (auto _ : state) {
        const double before = residentMegabytesNow();
        std::unique_ptr<GlReferencePrograms> bare = GlReferencePrograms::open(DRIVER_MEMORY_WIDTH,
            DRIVER_MEMORY_HEIGHT);
        if (!bare) {
            state.SkipWithError("no headless GL context");
            return;
        }
        const double opened = residentMegabytesNow();
        if (!bare->linkAndDraw(1)) {
            state.SkipWithError("the first program does not build");
            return;
        }
        const double first = residentMegabytesNow();
        if (count > 1 && !bare->linkAndDraw(count - 1)) {
            state.SkipWithError("a program does not build");
            return;
        }
        const double last = residentMegabytesNow();
        state.counters["context_MB"] = opened - before;
        state.counters["first_MB"] = first - opened;
        state.counters["per_program_KB"] = count > 1 ? (last - first) * 1024.0 / (count - 1) : 0.0;
        state.counters["resident_MB"] = last;
    }
}

} // namespace

// 46: the programs the sample's tour links over its whole run.
BENCHMARK(BM_BareGlProgramsMemory)->Arg(46)->Unit(benchmark::kMillisecond)->Iterations(1);
