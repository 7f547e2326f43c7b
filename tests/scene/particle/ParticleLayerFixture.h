// A particle layer with an owner of its own: an effect from kvscene's plain
// description, a pose, the emission choices and flags the particle would
// hold, a clock the tests set, and a camera and visibility answer the tests
// choose.
#pragma once

#include "core/log/Logger.h"
#include "core/util/Random.h"
#include "kvscene/PlainEffectSource.h"
#include "scene/particle/KvParticleData.h"
#include "scene/particle/ParticleLayerOwner.h"
#include "scene/particle/ParticleLayerState.h"
#include "scene/particle/ParticleSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kv::test {

class TestLayerOwner final : public ParticleLayerOwner {
public:
    const PoseMatrix& ownerPose() const override { return pose; }
    const PoseMatrix& ownerInversePose() const override { return inverse; }
    bool ownerDetached() const override { return detached; }
    bool ownerPaused() const override { return paused; }
    void markEmitted() override { ++emittedMarks; }
    void markPvsUpdatePending() override { ++pvsMarks; }
    const std::vector<Vector3>& ownerEmissionPositions() const override { return positions; }
    float ownerEmissionFactor() const override { return factor; }
    const char* ownerSourceTexture() const override { return source; }
    const KvParticleData* effectData() override { return effect.get(); }
    CurrentTime currentTime() const override { return now; }
    bool gamePaused() const override { return gameIsPaused; }
    bool sceneCamera(ParticleCameraView& view) const override
    {
        view = camera;
        return hasCamera;
    }
    bool sceneCameraFlag() const override { return cameraFlag; }
    int32_t ownerPvsVisible(int32_t) const override { return pvsVisible; }
    MaterialVideo materialVideo() const override { return {}; }
    TextureManager* textureManager() override { return textures; }
    DXPrimitiveBatch* primitiveBatch() override { return batch; }
    void forgetBoundShaders() override { ++shaderForgets; }

    void place(const PoseMatrix& placement)
    {
        pose = placement;
        inverse = placement.inverse();
    }

    PoseMatrix pose;
    PoseMatrix inverse;
    bool detached = false;
    bool paused = false;
    int32_t emittedMarks = 0;
    int32_t pvsMarks = 0;
    std::vector<Vector3> positions;
    float factor = 1.0f;
    const char* source = nullptr;
    std::unique_ptr<KvParticleData> effect;
    CurrentTime now;
    bool gameIsPaused = false;
    bool hasCamera = false;
    ParticleCameraView camera;
    bool cameraFlag = false;
    int32_t pvsVisible = PVS_NO_ENTRY;
    TextureManager* textures = nullptr;
    DXPrimitiveBatch* batch = nullptr;
    int32_t shaderForgets = 0;
};

// A frame of `delta` seconds on every clock.
inline CurrentTime frameOf(double delta)
{
    CurrentTime time;
    time.game.delta = time.world.delta = time.real.delta = delta;
    return time;
}

class ParticleLayerFixture : public testing::Test {
protected:
    void SetUp() override
    {
        seedRandom(1234);
        seedRandomInt(1234);
        particleSettings() = ParticleSettings {};
    }
    void TearDown() override { particleSettings() = ParticleSettings {}; }

    // The owner shows the effect of the plain description; the layer is
    // its first.
    void loadEffect(const std::string& plain)
    {
        std::vector<std::string> problems;
        owner.effect = parsePlainEffect(plain, problems);
        ASSERT_EQ(problems, std::vector<std::string> {}) << plain;
        ASSERT_TRUE(owner.effect);
        ASSERT_GE(owner.effect->layerCount(), 1);
        layer.init(owner, 0);
    }
    ParticleLayerData& data() { return owner.effect->layer(0); }
    // Frames of `delta` until `seconds` have passed, each emitting and
    // stepping the layer.
    void run(double seconds, double delta)
    {
        for (double t = 0.0; t < seconds - 1e-9; t += delta)
            (void)layer.update(*owner.effect, frameOf(delta), true);
    }

    ScopedLogger log;
    TestLayerOwner owner;
    ParticleLayerState layer;
};

} // namespace kv::test
