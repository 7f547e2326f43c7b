// A particle layer's saved state: whatever was read is simulated, boxed and
// culled without a fault, and written again reads back to the same bytes.
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "scene/particle/KvParticleData.h"
#include "scene/particle/ParticleLayerOwner.h"
#include "scene/particle/ParticleLayerState.h"

#include <cstring>
#include <memory>

namespace kv::fuzz {

namespace {

// A particle of one emitting layer, standing still, with no camera.
class FuzzLayerOwner final : public ParticleLayerOwner {
public:
    // Builds the effect with a single layer, the one that index 0 in the later init calls refers
    // to. The reader and the seed writer both construct this same owner, so seeds are written
    // under the settings they are read back with.
    FuzzLayerOwner()
    {
        effect.type = PARTICLE_EFFECT_SYSTEM;
        ParticleLayerData& layer = effect.addLayer();
        setParticleLayerName(layer.parameters.name, "sparks");
        layer.parameters.lifeA.fill(2.0);
        layer.parameters.lifeB.fill(3.0);
        layer.parameters.periodBase = 1.0f;
        layer.parameters.loop = 1;
        // Both emission arrays hold the same ramp, 0.0, 0.2, 0.4 and so on by index, unlike the
        // life arrays, whose values differ (2.0 and 3.0).
        for (size_t i = 0; i < layer.parameters.emissionA.size(); ++i)
            layer.parameters.emissionA[i] = layer.parameters.emissionB[i] = 0.2 * static_cast<double>(i);
        layer.parameters.velocityY.fill(1.0);
        layer.parameters.size.fill(0.2);
        layer.parameters.alpha.fill(1.0);
        layer.parameters.gravity = 0.5f;
        layer.parameters.drag = 0.3f;
        layer.parameters.dragMode = 4;
        layer.parameters.frameMode = 1;
        layer.parameters.velocityStretch = 1;
        layer.frames.frameCount = 4;
        layer.frames.rowHeight = 0.25f;
        layer.limits.timeScale = 1.0f;
        layer.limits.sizeMultiplier = 1.0f;
        layer.limits.maxPoints = 40;
        layer.limits.replaceMethod = PARTICLE_REPLACE_OLDEST;
        layer.limits.killBoxMode = 1;
        layer.limits.killBoxMin = {-5.0f, -5.0f, -5.0f};
        layer.limits.killBoxMax = {5.0f, 5.0f, 5.0f};
    }

    // One matrix is returned as both the pose and its inverse, which is only consistent while it
    // is its own inverse, as an identity is. Moving the owner would need a second matrix.
    const PoseMatrix& ownerPose() const override { return pose; }
    const PoseMatrix& ownerInversePose() const override { return pose; }
    bool ownerDetached() const override { return false; }
    bool ownerPaused() const override { return false; }
    void markEmitted() override {}
    void markPvsUpdatePending() override {}
    const std::vector<Vector3>& ownerEmissionPositions() const override { return positions; }
    float ownerEmissionFactor() const override { return 1.0f; }
    const char* ownerSourceTexture() const override { return nullptr; }
    const KvParticleData* effectData() override { return &effect; }
    CurrentTime currentTime() const override { return {}; }
    bool gamePaused() const override { return false; }
    // Overwrites whatever the caller had in the view with a value-initialized one and reports
    // success.
    bool sceneCamera(ParticleCameraView& view) const override
    {
        view = {};
        return true;
    }
    bool sceneCameraFlag() const override { return false; }
    int32_t ownerPvsVisible(int32_t) const override { return PVS_NO_ENTRY; }
    MaterialVideo materialVideo() const override { return {}; }
    TextureManager* textureManager() override { return nullptr; }
    DXPrimitiveBatch* primitiveBatch() override { return nullptr; }
    void forgetBoundShaders() override {}

    KvParticleData effect;
    PoseMatrix pose;
    std::vector<Vector3> positions;
};

// Game, world and real time get the same delta, so the step is the same whichever of these clocks
// a layer follows.
CurrentTime layerFrame(double delta)
{
    CurrentTime time;
    time.game.delta = time.world.delta = time.real.delta = delta;
    return time;
}

} // namespace

void fuzzParticleLayerState(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    // Declared before the layers that are initialized with it, so it is destroyed after them.
    FuzzLayerOwner owner;
    ParticleLayerState layer;
    layer.init(owner, 0);
    // A negative result means the input was refused, which is an accepted outcome; from here on a
    // failure traps.
    if (layer.read(stream) < 0)
        return;
    if (layer.liveCount != static_cast<int32_t>(layer.points.size()))
        __builtin_trap();

    // The comparison is between two written records, not with the input, so input bytes that the
    // reader normalizes or leaves unread do not count as a mismatch.
    MemoryStream written;
    if (layer.write(written) < 0)
        __builtin_trap();
    (void)written.setPosition(0);
    ParticleLayerState again;
    again.init(owner, 0);
    // The second read must consume exactly as many bytes as were written.
    if (again.read(written) != written.size())
        __builtin_trap();
    MemoryStream rewritten;
    // Sizes are compared before memcmp runs, so it never reads past the shorter buffer.
    if (again.write(rewritten) < 0 || rewritten.size() != written.size() ||
        std::memcmp(rewritten.data(), written.data(), static_cast<size_t>(written.size())) != 0)
        __builtin_trap();

    // The stored points and cycle run as the game would run them.
    (void)layer.testVisibility();
    (void)layer.update(owner.effect, layerFrame(0.05), true);
    (void)layer.update(owner.effect, layerFrame(0.05), false);
    layer.updateBounds();
    // The count must still match the points after both updates, one with each value of the last
    // argument.
    if (layer.liveCount != static_cast<int32_t>(layer.points.size()))
        __builtin_trap();
}

int32_t writeParticleLayerSeed(DataStream& out)
{
    FuzzLayerOwner owner;
    ParticleLayerState layer;
    layer.init(owner, 0);
    // Twenty steps of 0.05 add up to 1.0, equal to periodBase and below the lowest life value of
    // 2.0.
    for (int frame = 0; frame < 20; ++frame)
        (void)layer.update(owner.effect, layerFrame(0.05), true);
    layer.updateBounds();
    return layer.write(out);
}

} // namespace kv::fuzz
