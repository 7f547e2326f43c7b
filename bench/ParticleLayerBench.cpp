// A particle layer at its point limit of 3,000: one frame's update (the
// emitter replacing the oldest points, every point stepped in 1/85 s
// sub-steps along its curves and placed), in view and out of view, and the
// box and frustum work that follows each frame.
#include "core/log/Logger.h"
#include "core/util/Random.h"
#include "core/volume/IntersectionOBBox.h"
#include "scene/particle/KvParticleData.h"
#include "scene/particle/ParticleLayerOwner.h"
#include "scene/particle/ParticleLayerState.h"

#include <benchmark/benchmark.h>

namespace kv {
namespace {

constexpr int32_t LAYER_POINTS = 3000;
constexpr double LAYER_FRAME = 1.0 / 60.0;

// Stands in for everything a layer asks of its surroundings. The answers are constants or its own
// fields and the notifications do nothing, so the time measured belongs to the layer itself.
class BenchLayerOwner final : public ParticleLayerOwner {
public:
    BenchLayerOwner()
    {
        effect.type = PARTICLE_EFFECT_SYSTEM;
        ParticleLayerData& layer = effect.addLayer();
        ParticleLayerParameters& p = layer.parameters;
        setParticleLayerName(p.name, "dense");
        p.shape = PARTICLE_SHAPE_SPHERE;
        p.innerRadius = 0.5f;
        p.outerRadius = 2.0f;
        // With lives of 4 to 6 seconds and 3,000 new points a second, at least 12,000 points would
        // gather without a limit. Points therefore have to be replaced long before they die of
        // age.
        p.lifeA.fill(4.0);
        p.lifeB.fill(6.0);
        p.periodBase = 1.0f;
        p.loop = 1;
        // 3,000 points a second: the layer stays at its limit.
        for (size_t i = 0; i < p.emissionA.size(); ++i)
            p.emissionA[i] = p.emissionB[i] = 3000.0 * static_cast<double>(i) / 99.0;
        p.speedA.fill(0.5);
        p.speedB.fill(1.5);
        p.sizeFactorA.fill(1.0);
        p.sizeFactorB.fill(1.5);
        p.rotationFactorA.fill(1.0);
        p.rotationFactorB.fill(1.0);
        // Size, rotation and alpha run linearly along the curve so that stepping a point changes
        // them. At entry 33, t is one third, which gives size 0.233, rotation 1 and alpha 0.667.
        for (size_t i = 0; i < p.size.size(); ++i) {
            const double t = static_cast<double>(i) / 99.0;
            p.size[i] = 0.1 + 0.4 * t;
            p.rotation[i] = 3.0 * t;
            p.alpha[i] = 1.0 - t;
        }
        p.red.fill(1.0);
        p.green.fill(0.8);
        p.blue.fill(0.6);
        p.gravity = 0.3f;
        p.drag = 0.2f;
        p.dragMode = 3;
        p.frameMode = 1;
        p.frameRateMin = 8.0f;
        p.frameRateMax = 12.0f;
        layer.frames.frameCount = 8;
        // The row height is one over the frame count, 8 x 0.125 = 1, so the two must change
        // together.
        layer.frames.rowHeight = 0.125f;
        layer.colour = {1.0f, 1.0f, 1.0f, 1.0f};
        layer.limits.timeScale = 1.0f;
        layer.limits.sizeMultiplier = 1.0f;
        layer.limits.maxPoints = LAYER_POINTS;
        layer.limits.replaceMethod = PARTICLE_REPLACE_OLDEST;
        // This box is what sceneCamera hands out as the camera's frustum.
        view.setPoseUniform(PoseMatrix::identity(), 100.0f);
    }

    const PoseMatrix& ownerPose() const override { return pose; }
    // One matrix serves as pose and inverse, which holds only while the pose is its own inverse,
    // as the identity is. An owner placed elsewhere would need a second matrix.
    const PoseMatrix& ownerInversePose() const override { return pose; }
    bool ownerDetached() const override { return false; }
    bool ownerPaused() const override { return false; }
    void markEmitted() override {}
    void markPvsUpdatePending() override {}
    const std::vector<Vector3>& ownerEmissionPositions() const override { return positions; }
    float ownerEmissionFactor() const override { return 1.0f; }
    const char* ownerSourceTexture() const override { return nullptr; }
    const KvParticleData* effectData() override { return &effect; }
    // The layer gets its frame time through the argument of update instead, from benchFrame.
    CurrentTime currentTime() const override { return {}; }
    bool gamePaused() const override { return false; }
    bool sceneCamera(ParticleCameraView& camera) const override
    {
        camera.position = {0.0f, 0.0f, -10.0f};
        // The camera gets a pointer to this owner's own member, so the owner has to outlive any
        // use of the view.
        camera.frustum = &view;
        return true;
    }
    bool sceneCameraFlag() const override { return true; }
    int32_t ownerPvsVisible(int32_t) const override { return PVS_NO_ENTRY; }
    MaterialVideo materialVideo() const override { return {}; }
    // Texture manager and primitive batch are both null, so this owner suits updating and bounds
    // work but not drawing.
    TextureManager* textureManager() override { return nullptr; }
    DXPrimitiveBatch* primitiveBatch() override { return nullptr; }
    void forgetBoundShaders() override {}

    KvParticleData effect;
    PoseMatrix pose;
    std::vector<Vector3> positions;
    IntersectionOBBox view;
};

CurrentTime benchFrame()
{
    CurrentTime time;
    // All three clocks advance by the same frame, so it does not matter which one a step reads.
    time.game.delta = time.world.delta = time.real.delta = LAYER_FRAME;
    return time;
}

// A layer run until it holds its limit.
void fillLayer(BenchLayerOwner& owner, ParticleLayerState& layer)
{
    // Fixed seeds, set before the first point is emitted, give every run the same layer, so
    // timings can be compared.
    seedRandom(77);
    seedRandomInt(77);
    layer.init(owner, 0);
    // Set after init, so that nothing init does to the flags can undo it.
    layer.flags |= PARTICLE_LAYER_POINTS_VISIBLE;
    // 120 frames of 1/60 s make two seconds, enough to emit about 6,000 points, twice the limit,
    // while none has yet reached its shortest life of 4 seconds.
    for (int frame = 0; frame < 120; ++frame)
        (void)layer.update(owner.effect, benchFrame(), true);
}

void layerUpdate(benchmark::State& state)
{
    const ScopedLogger quiet;
    BenchLayerOwner owner;
    ParticleLayerState layer;
    fillLayer(owner, layer);
    const bool inView = state.range(0) != 0;
    // The flag is cleared only after filling, so both variants start from the same full layer.
    if (!inView)
        layer.flags &= ~PARTICLE_LAYER_POINTS_VISIBLE;
    for (auto _ : state) {
        (void)layer.update(owner.effect, benchFrame(), true);
        benchmark::DoNotOptimize(layer.points.data());
    }
    // Shows whether the layer really stayed at 3,000. The item count relies on that, as it
    // multiplies the final size by all iterations.
    state.counters["points"] = static_cast<double>(layer.points.size());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(layer.points.size()));
}
BENCHMARK(layerUpdate)->ArgName("in_view")->Arg(1)->Arg(0);

void layerBoundsAndCulling(benchmark::State& state)
{
    const ScopedLogger quiet;
    BenchLayerOwner owner;
    ParticleLayerState layer;
    fillLayer(owner, layer);
    for (auto _ : state) {
        // The points are not stepped between iterations, so each pass boxes the same layer. The
        // bounds come first so that the visibility test follows a fresh box, as in a frame.
        layer.updateBounds();
        benchmark::DoNotOptimize(layer.testVisibility());
    }
    state.counters["points"] = static_cast<double>(layer.points.size());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(layer.points.size()));
}
BENCHMARK(layerBoundsAndCulling);

} // namespace
} // namespace kv
