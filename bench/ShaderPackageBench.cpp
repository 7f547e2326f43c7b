// The default shader package built from the engine's templates, as the build
// makes it: every key assembled (on all processors), and a rebuild in which
// every template comes from the cache.
#include "core/log/Logger.h"
#include "kvshader/ShaderTemplateBuilder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

// Owns the folder a benchmark builds in, from construction to destruction. The constructor empties
// it first, since a run that was cut short leaves its files behind under the same fixed name.
struct Scratch {
    Scratch() : path(std::filesystem::temp_directory_path() / "kv-bench-shaders")
    {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~Scratch() { std::filesystem::remove_all(path); }
    // A copy's destructor would delete the folder while the original still uses it.
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    std::filesystem::path path;
};

kv::ShaderTemplateOptions options(const Scratch& scratch, bool cached)
{
    kv::ShaderTemplateOptions result;
    result.templateFolder = KV_SHADER_TEMPLATES;
    result.outputFile = (scratch.path / "shaders.0050").string();
    result.cacheFolder = cached ? (scratch.path / "cache").string() : std::string();
    return result;
}

void BM_ShaderPackageFullBuild(benchmark::State& state)
{
    const Scratch scratch;
    const kv::ScopedLogger log;
    kv::ShaderTemplateReport report;
    for (auto _ : state) {
        if (!kv::buildShaderTemplates(options(scratch, false), &report)) {
            state.SkipWithError("the package did not build");
            return;
        }
    }
    state.counters["programs"] = report.programs;
    // The size has to be read here, before `scratch` goes out of scope and takes the package with
    // it.
    state.counters["packed bytes"] = static_cast<double>(std::filesystem::file_size(scratch.path / "shaders.0050"));
}
// Wall time, because the main thread's CPU time would miss the assembling done on other threads.
BENCHMARK(BM_ShaderPackageFullBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ShaderPackageCachedRebuild(benchmark::State& state)
{
    const Scratch scratch;
    const kv::ScopedLogger log;
    kv::ShaderTemplateReport report;
    // This untimed build fills the cache under `scratch`; the timed builds find it because they
    // pass the same folder.
    if (!kv::buildShaderTemplates(options(scratch, true), &report)) {
        state.SkipWithError("the package did not build");
        return;
    }
    for (auto _ : state) {
        // Even one assembled program fails the run, so the reported time never mixes assembling
        // with cache reads.
        if (!kv::buildShaderTemplates(options(scratch, true), &report) || report.assembled != 0) {
            state.SkipWithError("the rebuild assembled again");
            return;
        }
    }
    state.counters["programs"] = report.programs;
}
BENCHMARK(BM_ShaderPackageCachedRebuild)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
