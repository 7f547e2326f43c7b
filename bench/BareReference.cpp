#include "BareReference.h"

namespace kv::bench {

double bareFrameMs(const std::function<void()>& frame)
{
    for (int warm = 0; warm < 3; ++warm) {
        frame();
    }
    const auto begun = std::chrono::steady_clock::now();
    const auto enough = begun + std::chrono::milliseconds(500);
    int frames = 0;
    auto now = begun;
    while (frames < 10 || now < enough) {
        frame();
        ++frames;
        now = std::chrono::steady_clock::now();
    }
    return std::chrono::duration<double, std::milli>(now - begun).count() / frames;
}

void reportBareRatio(benchmark::State& state, double engineMs, double bareMs)
{
    state.counters["bare_ms"] = bareMs;
    state.counters["x_bare"] = bareMs > 0.0 ? engineMs / bareMs : 0.0;
}

} // namespace kv::bench
