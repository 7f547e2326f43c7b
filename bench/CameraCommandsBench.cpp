// Parsing a long camera command text: 1,000 words with a mix of timings,
// holds and modifiers, as a long scripted sequence would give.
#include "core/log/Logger.h"
#include "scene/CameraCommands.h"

#include <benchmark/benchmark.h>

#include <string>

namespace kv {
namespace {

std::string thousandCameraWords()
{
    const char* words[] = {"2:0.5 [3 !.door_cam *hero:40 f20]", "[cam_tower]", "b1 [cam_sea $x $y 5,2]",
        "1 [2 cam_quay @keeper:spine r30,-10 t5 z150 p10,20]"};
    std::string text;
    for (int i = 0; i < 1000; ++i) {
        text += words[i % 4];
        text += i % 10 == 9 ? '\n' : ' ';
    }
    return text;
}

void BM_ParseCameraCommands(benchmark::State& state)
{
    ScopedLogger log;
    const std::string text = thousandCameraWords();
    CameraStack stack;
    for (auto _ : state) {
        const bool parsed = parseCameraCommands(stack, text);
        benchmark::DoNotOptimize(parsed);
        if (!parsed || stack.count() != 1000) {
            state.SkipWithError("the text did not parse to 1,000 words");
            break;
        }
        stack.clear();
    }
    stack.clear();
}
BENCHMARK(BM_ParseCameraCommands);

} // namespace
} // namespace kv
