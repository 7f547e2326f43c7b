// A scene's side of its particles: the renderer's queue, the contexts of the
// effects the scene's particles push, the details of the video settings,
// the scene's current camera, its screen sprite's hidden lists, and the
// sounds the effects play (through the sound host, which the scene cannot
// see past).
#pragma once

#include "scene/particle/ParticleContexts.h"
#include "scene/particle/ParticleHost.h"

namespace kv {

class RenderCore;
class Scene;
class SceneHost;
class ObjectRepository;

class SceneParticleHost final : public ParticleHost {
public:
    // The game state word's bit for a camera that accepts pointer control:
    // the scene camera particles sort and cull by.
    static constexpr uint32_t STATE_SCENE_CAMERA = 0x40;
    // The game state word's pause bit (the window lost activation).
    static constexpr uint32_t STATE_PAUSED = 0x4;

    SceneParticleHost(Scene& scene, RenderCore* render, SceneHost* host, const ObjectRepository* objects)
        : scene_(scene), render_(render), host_(host), objects_(objects)
    {
    }
    ~SceneParticleHost() = default;
    SceneParticleHost(const SceneParticleHost&) = delete;
    SceneParticleHost& operator=(const SceneParticleHost&) = delete;

    RenderQueue* particleQueue() override;
    ParticleContexts& particleContexts() override { return contexts_; }
    int32_t detailLevel() const override;
    bool sceneCameraFlag() const override;
    bool gamePaused() const override;
    bool sceneCamera(ParticleCameraView& view) const override;
    bool screenSpriteShows(const Particle& particle) const override;
    void playPositionalSound(const Vector3& position, const std::string& sound) override;
    void playEffectSound(const std::string& sound, float volume) override;
    CurrentTime particleTime() const override;
    MaterialVideo particleMaterialVideo() const override;
    TextureManager* particleTextures() override;
    DXPrimitiveBatch* particleBatch() override;
    void forgetBoundShaders() override;

private:
    Scene& scene_;
    RenderCore* render_;
    SceneHost* host_;
    const ObjectRepository* objects_;
    ParticleContexts contexts_{*this};
};

} // namespace kv
