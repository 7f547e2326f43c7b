// What a particle asks of the game around it: the render queue and the
// contexts its effect joins the queue through, the details the video
// settings give, the camera it is sorted and culled by, the screen sprite
// that may hide it, the sounds its effect plays, the clock, and the
// renderer's pieces its layers draw with. A scene implements it for its
// particles; the application implements it for the detached particles of
// the 2D layer. src/scene may not reach the sound code, so sounds go
// through here.
#pragma once

#include "core/math/Vector3.h"
#include "core/time/CurrentTime.h"
#include "render/resource/material/MaterialPass.h"
#include "scene/particle/ParticleLayerOwner.h"

#include <cstdint>
#include <string>

namespace kv {

class DXPrimitiveBatch;
class Particle;
class ParticleContexts;
class RenderQueue;
class TextureManager;

class ParticleHost {
public:
    // The queue the contexts join; none keeps them out of any queue.
    virtual RenderQueue* particleQueue() = 0;
    virtual ParticleContexts& particleContexts() = 0;
    // The details value of the current video settings.
    virtual int32_t detailLevel() const = 0;
    // The game's scene-camera state: particles sort by the camera's
    // distance, cull against its frustum and honour the screen sprite's
    // hidden lists.
    virtual bool sceneCameraFlag() const = 0;
    // The game's pause: layers do not advance.
    virtual bool gamePaused() const = 0;
    // The current camera of the particle's scene; false without one.
    virtual bool sceneCamera(ParticleCameraView& view) const = 0;
    // False when the current screen sprite hides the particle.
    virtual bool screenSpriteShows(const Particle& particle) const = 0;
    virtual void playPositionalSound(const Vector3& position, const std::string& sound) = 0;
    virtual void playEffectSound(const std::string& sound, float volume) = 0;
    // The clock now, without a delta override.
    virtual CurrentTime particleTime() const = 0;
    // What layer materials are set up with; none of the three below: no
    // material is allocated and nothing is drawn.
    virtual MaterialVideo particleMaterialVideo() const = 0;
    virtual TextureManager* particleTextures() = 0;
    virtual DXPrimitiveBatch* particleBatch() = 0;
    virtual void forgetBoundShaders() = 0;

protected:
    ~ParticleHost() = default;
};

} // namespace kv
