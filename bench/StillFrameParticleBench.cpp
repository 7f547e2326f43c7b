// Mask emission over a 512 x 384 item, as an item's particle effect takes
// it every frame: 256 x 192 cells drawn against a mask opaque on its left
// half at half alpha, then shuffled. The effect and the game are minimal
// stand-ins, so that the points themselves are what is timed.
#include "core/util/Random.h"
#include "ui/StillFrameHost.h"
#include "ui/StillFrameScriptDataItem.h"

#include <benchmark/benchmark.h>

namespace kv {
namespace {

// Times emitPoints, which takes its randomness from the host, asks a mask callback about the
// item's surface and leaves the points in the effect's position list. The effect here is little
// more than that list: it reports itself active and unpaused, and its updates do nothing. The item
// owns the effect, while the benchmark keeps a raw pointer to read the list back.
struct BenchParticle final : StillFrameParticleSystem {
    const std::string& effectName() const override { return name; }
    void setSourceTexture(const std::string&) override {}
    bool initialize(const PoseMatrix&) override { return true; }
    bool showAndPush() override { return true; }
    bool paused() const override { return false; }
    void setPaused(bool) override {}
    void requestBackground() override {}
    void resetLayers(const CurrentTime&) override {}
    void clearLayers(const CurrentTime&) override {}
    bool active() const override { return true; }
    bool anyLayerEnabled() const override { return true; }
    std::vector<Vector3>& emissionPositions() override { return positions; }
    void setEmissionFactor(float) override {}
    void simulate(const CurrentTime&) override {}
    void setPose(const PoseMatrix&) override {}
    void update(const CurrentTime&) override {}
    void frameUpdate(const CurrentTime&) override {}
    void renderUpdate(const CurrentTime&) override {}
    bool screenSpace() const override { return true; }
    void render() override {}

    std::string name = "sparks";
    std::vector<Vector3> positions;
};

// Gives fixed answers except for the two particle calls, which both draw from source, so that one
// seed settles the whole sequence.
struct BenchGame final : StillFrameHost {
    int32_t inputClass() const override { return 2; }
    int32_t cameraMode() const override { return 0; }
    float cursorX() const override { return 0.0f; }
    float cursorY() const override { return 0.0f; }
    bool mouseButtonsSwapped() const override { return false; }
    CurrentTime currentTime() const override { return {}; }
    lua_State* scriptState() const override { return nullptr; }
    bool eventsBlocked() const override { return false; }
    void printCallSite() override {}
    bool lowDetail() const override { return false; }
    bool blurEnabled() const override { return false; }
    int32_t textureQuality() const override { return 0; }
    uint32_t particleRandom() override { return source.nextWord(); }
    float particleUnit() override { return static_cast<float>(source.nextUnit()); }

    RandomGenerator source;
};

void BM_MaskEmission512x384(benchmark::State& state)
{
    StillFrameScriptDataItem item("sparks", 0, nullptr);
    item.setRectangle(0.0f, 0.0f, 512.0f, 384.0f);
    auto particle = std::make_unique<BenchParticle>();
    // Taken before ownership moves to the item; it stays good while the item keeps this system.
    BenchParticle* made = particle.get();
    item.particles.system = std::move(particle);
    // Half the item's size each way, so a cell covers 2 x 2 units and a pass goes through 49,152
    // cells.
    item.particles.x = 256.0f;
    item.particles.y = 192.0f;
    BenchGame game;
    // Seeded once, outside the loop: a run repeats the same sequence, but each pass continues
    // where the last one stopped and so gets different draws.
    game.source.seed(62);
    // The first four numbers repeat the rectangle given to the item above; change them together.
    const StillFramePlacement placement {0.0f, 0.0f, 512.0f, 384.0f, 15.0f};
    // Depends on u alone. The edge u = 0.5 already counts as empty, which leaves 128 of the 256
    // columns able to give points.
    const auto leftHalf = [](float u, float) { return u < 0.5f ? 128 : 0; };
    for (auto _ : state) {
        item.particles.emitPoints(game, item, placement, leftHalf);
        benchmark::DoNotOptimize(made->positions.data());
    }
    // Read once after the loop, so it shows the list as the last pass left it.
    state.counters["points"] = static_cast<double>(made->positions.size());
}
BENCHMARK(BM_MaskEmission512x384)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace kv
