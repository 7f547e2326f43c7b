// The particle effects of the 2D layer's items: made outside any scene from
// the renderer's effect data, drawn on the screen by the layer itself. This
// is their particle host (the renderer's batch and textures, the video
// settings, the effect sounds) and what makes them; it also keeps the
// seeded source that decides which mask points emit, so that a run repeats.
#pragma once

#include "core/util/Random.h"
#include "scene/particle/ParticleContexts.h"
#include "scene/particle/ParticleHost.h"
#include "ui/StillFrameParticleSystem.h"

#include <memory>
#include <string>

namespace kv {

class GameCommands;
class RenderCore;
class VideoCore;

class GameStillFrameParticles final : public ParticleHost {
public:
    // The seed of the mask points' source.
    static constexpr uint32_t MASK_SEED = 62;

    GameStillFrameParticles(RenderCore& render, VideoCore& video, GameCommands& commands);
    ~GameStillFrameParticles() = default;
    GameStillFrameParticles(const GameStillFrameParticles&) = delete;
    GameStillFrameParticles& operator=(const GameStillFrameParticles&) = delete;

    // The effect of that name, named after the item; none when its data is
    // marked invalid.
    std::unique_ptr<StillFrameParticleSystem> make(const std::string& effect, const std::string& itemName);
    uint32_t maskRandom() { return maskSource_.nextWord(); }

    // Detached effects join no queue, see no scene camera and no sprite.
    RenderQueue* particleQueue() override { return nullptr; }
    ParticleContexts& particleContexts() override { return contexts_; }
    int32_t detailLevel() const override;
    bool sceneCameraFlag() const override { return false; }
    bool gamePaused() const override { return false; }
    bool sceneCamera(ParticleCameraView&) const override { return false; }
    bool screenSpriteShows(const Particle&) const override { return true; }
    void playPositionalSound(const Vector3& position, const std::string& sound) override;
    void playEffectSound(const std::string& sound, float volume) override;
    CurrentTime particleTime() const override;
    MaterialVideo particleMaterialVideo() const override;
    TextureManager* particleTextures() override;
    DXPrimitiveBatch* particleBatch() override;
    void forgetBoundShaders() override;

private:
    RenderCore& render_;
    VideoCore& video_;
    GameCommands& commands_;
    ParticleContexts contexts_ {*this};
    RandomGenerator maskSource_;
};

} // namespace kv
