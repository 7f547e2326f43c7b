// Hot paths of the placement math: the volume tests run for every pair of
// scene objects and lights each frame, the smoothers once per camera and
// controller.
#include "core/math/PoseMatrix.h"
#include "core/math/QuadSmoother.h"
#include "core/math/Rotation.h"
#include "core/math/VectorSmoother.h"
#include "core/volume/IntersectionFrustum.h"
#include "core/volume/IntersectionOBBox.h"
#include "core/volume/IntersectionSphere.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace kv {
namespace {

// Times intersection tests over sets of boxes, spheres and one view frustum, then single updates
// of the quaternion and vector smoothers. The volumes come from a formula over their index, so
// each run tests the same scene. The volume benchmarks share countPairs, which tests the full
// cross product of two sets; the smoother benchmarks instead keep one object across iterations and
// feed it a moving input at a steady time step.
constexpr int VOLUME_COUNT = 256;

// Spreads poses without a random generator. The axis has length √2 before normalizing, since sine
// and cosine squared add up to 1, so it is never zero. Index 10 gives angle 3.7 and an origin of
// about (5.9, 1.1, -40.7); x stays within -20 to 20, y within 0 to 10 and z within -60 to 0.
PoseMatrix placement(int i)
{
    PoseMatrix pose;
    const float angle = 0.37f * static_cast<float>(i);
    pose.rotation = PoseMatrix::fromAxisAngle(angle, normalized({std::sin(angle), 1.0f, std::cos(angle)}));
    pose.origin = {std::fmod(angle * 7.0f, 40.0f) - 20.0f, std::fmod(angle * 3.0f, 10.0f), -std::fmod(angle * 11.0f, 60.0f)};
    return pose;
}

std::vector<IntersectionOBBox> boxes()
{
    std::vector<IntersectionOBBox> result(VOLUME_COUNT);
    for (int i = 0; i < VOLUME_COUNT; ++i)
        result[i].setPoseScaled(placement(i), {1.0f + static_cast<float>(i % 3), 0.5f, 2.0f});
    return result;
}

std::vector<IntersectionSphere> spheres()
{
    std::vector<IntersectionSphere> result(VOLUME_COUNT);
    // The offset of 1000 keeps the spheres off the boxes' poses, which use indices 0 to 255.
    for (int i = 0; i < VOLUME_COUNT; ++i)
        result[i].setPoseUniform(placement(i + 1000), 1.5f);
    return result;
}

IntersectionFrustum view()
{
    IntersectionFrustum frustum;
    setFrustumAngles(frustum.frustum, 75.0f, 55.0f, 0.5f, 80.0f);
    setFrustumPoses(frustum.frustum, PoseMatrix::identity(), PoseMatrix::translation({0, 2, 5}));
    return frustum;
}

template <typename A, typename B>
void countPairs(benchmark::State& state, const std::vector<A>& first, const std::vector<B>& second)
{
    // The count is handed to DoNotOptimize after each full pass; without a use of the results the
    // tests could be dropped.
    int hits = 0;
    for (auto _ : state) {
        for (const A& a : first)
            for (const B& b : second)
                hits += a.intersects(b) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
    // An item is one pair: 256 by 256 volumes make 65536 an iteration, the single frustum against
    // 256 boxes makes 256.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(first.size() * second.size()));
}

void BM_BoxAgainstBox(benchmark::State& state)
{
    // One set serves as both sides, so each box also meets itself and each pair is tested in both
    // orders.
    const auto all = boxes();
    countPairs(state, all, all);
}
BENCHMARK(BM_BoxAgainstBox);

void BM_BoxAgainstSphere(benchmark::State& state)
{
    countPairs(state, boxes(), spheres());
}
BENCHMARK(BM_BoxAgainstSphere);

void BM_SphereAgainstSphere(benchmark::State& state)
{
    const auto all = spheres();
    countPairs(state, all, all);
}
BENCHMARK(BM_SphereAgainstSphere);

void BM_FrustumCulling(benchmark::State& state)
{
    const std::vector<IntersectionFrustum> frustum{view()};
    const auto all = boxes();
    countPairs(state, frustum, all);
}
BENCHMARK(BM_FrustumCulling);

void BM_QuadSmootherUpdate(benchmark::State& state)
{
    QuadSmoother smoother;
    smoother.resize(static_cast<int32_t>(state.range(0)), 0.05f, 0.05f);
    smoother.reset(identityQuaternion(), 0.0);
    double time = 0.0;
    for (auto _ : state) {
        time += 1.0 / 60.0;
        // The target angle grows with time, so the smoother always has a change to follow.
        // Building the matrix and converting it to a quaternion is part of the measured time.
        smoother.setCurrent(quaternionFromMatrix(PoseMatrix::fromAxisAngle(static_cast<float>(time), {0, 1, 0})), time);
        smoother.update(time);
        benchmark::DoNotOptimize(smoother.output);
    }
    smoother.release();
}
BENCHMARK(BM_QuadSmootherUpdate)->Arg(2)->Arg(4);

void BM_VectorSmootherUpdate(benchmark::State& state)
{
    VectorSmoother smoother;
    smoother.resize(4, 0.05f, 0.05f);
    smoother.reset({}, 0.0);
    double time = 0.0;
    for (auto _ : state) {
        time += 1.0 / 60.0;
        // The input goes straight into the first stage, value and time together, before update
        // runs for that same time.
        smoother.stages[0].value = {static_cast<float>(time), 1.0f, 0.0f};
        smoother.stages[0].time = time;
        smoother.update(time);
        benchmark::DoNotOptimize(smoother.output);
    }
    smoother.release();
}
BENCHMARK(BM_VectorSmootherUpdate);

} // namespace
} // namespace kv
