// Software skinning as the fixed pipeline runs it for a skinned element every
// frame it moves: 5,000 vertices with four weights each over a palette of 40
// bones, from the full skinned format into its fallback.
#include "model/data/MeshSkinning.h"
#include "render/device/mesh/KvMeshStream.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace kv {
namespace {

constexpr int32_t SKIN_BENCH_VERTICES = 5000;
constexpr int32_t SKIN_BENCH_BONES = 40;
// D+Normal with weights, and its fallback.
constexpr int32_t SKIN_BENCH_SOURCE_FORMAT = 5;
constexpr int32_t SKIN_BENCH_TARGET_FORMAT = 4;

void BM_SoftwareSkinning(benchmark::State& state)
{
    auto source = KvMeshStream::create(SKIN_BENCH_SOURCE_FORMAT, SKIN_BENCH_VERTICES);
    for (int32_t v = 0; v < SKIN_BENCH_VERTICES; ++v) {
        const float f = static_cast<float>(v);
        source->set(v, VERTEX_POSITION, Vector3 {std::sin(f), f * 0.001f, std::cos(f)});
        source->set(v, VERTEX_NORMAL, Vector3 {0.0f, 1.0f, 0.0f});
        const auto bone = [v](int32_t k) { return static_cast<uint32_t>((v + k * 7) % SKIN_BENCH_BONES); };
        source->set(v, VERTEX_BLENDINDICES, bone(0) | bone(1) << 8 | bone(2) << 16 | bone(3) << 24);
        source->set(v, VERTEX_BLENDWEIGHTS, VertexWeights {0.4f, 0.3f, 0.2f, 0.1f});
    }
    auto target = KvMeshStream::create(SKIN_BENCH_TARGET_FORMAT, SKIN_BENCH_VERTICES);
    std::vector<PoseMatrix> palette;
    for (int32_t b = 0; b < SKIN_BENCH_BONES; ++b) {
        PoseMatrix pose = PoseMatrix::translation({0.0f, 0.05f * static_cast<float>(b), 0.0f});
        pose.rotation = PoseMatrix::fromAxisAngle(0.02f * static_cast<float>(b), Vector3 {0.0f, 0.0f, 1.0f});
        palette.push_back(pose);
    }
    for (auto _ : state) {
        skinVertices(*source, *target, palette);
        benchmark::DoNotOptimize(target->data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * SKIN_BENCH_VERTICES);
}
BENCHMARK(BM_SoftwareSkinning);

} // namespace
} // namespace kv
