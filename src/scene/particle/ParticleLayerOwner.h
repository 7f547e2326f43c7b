// What a particle layer asks of the particle that owns it and of the game
// around it: the emitter's placement and choices, the flags the layer sets
// on its owner, the effect's data, the clocks, the scene's camera and
// visibility registry, and the renderer's pieces the layer draws with. The
// particle implements it.
#pragma once

#include "core/math/PoseMatrix.h"
#include "core/math/Vector3.h"
#include "core/time/CurrentTime.h"
#include "render/resource/material/MaterialPass.h"

#include <cstdint>
#include <vector>

namespace kv {

class DXPrimitiveBatch;
class Intersection;
class KvParticleData;
class TextureManager;

// The current scene camera as the layers cull against it.
struct ParticleCameraView {
    Vector3 position;
    // The camera's view frustum; none makes every frustum test pass.
    const Intersection* frustum = nullptr;
};

class ParticleLayerOwner {
public:
    // The answer of ownerPvsVisible when the registry holds no entry.
    static constexpr int32_t PVS_NO_ENTRY = -1;

    // The effect's world placement and its inverse.
    virtual const PoseMatrix& ownerPose() const = 0;
    virtual const PoseMatrix& ownerInversePose() const = 0;
    // The particle belongs to no scene (the 2D layer's).
    virtual bool ownerDetached() const = 0;
    // No new points are emitted.
    virtual bool ownerPaused() const = 0;
    // Some layer emitted points this frame.
    virtual void markEmitted() = 0;
    // The visibility registry must learn a larger box.
    virtual void markPvsUpdatePending() = 0;
    // Emission offsets used in place of the emitter's position; empty for none.
    virtual const std::vector<Vector3>& ownerEmissionPositions() const = 0;
    // Multiplies point limits and counts while there are emission offsets.
    virtual float ownerEmissionFactor() const = 0;
    // The texture that replaces "$source$" layer textures; null for none.
    virtual const char* ownerSourceTexture() const = 0;
    // The effect, loaded on first use; null when it cannot be loaded.
    virtual const KvParticleData* effectData() = 0;

    // The clocks now, without a delta override.
    virtual CurrentTime currentTime() const = 0;
    // The game core's pause flag.
    virtual bool gamePaused() const = 0;
    // The current scene's current camera; false when there is none (no
    // scene, or a game is loading).
    virtual bool sceneCamera(ParticleCameraView& view) const = 0;
    // The game core's scene-camera flag: cull against the camera's frustum
    // rather than the visibility registry.
    virtual bool sceneCameraFlag() const = 0;
    // The visible byte of the owner's registry entry for a layer;
    // PVS_NO_ENTRY when the owner is not registered, its scene does not
    // resolve or the registry holds no entry for it.
    virtual int32_t ownerPvsVisible(int32_t layer) const = 0;

    // What the layer materials are set up and allocated with.
    virtual MaterialVideo materialVideo() const = 0;
    // None: no material can be allocated.
    virtual TextureManager* textureManager() = 0;
    // The render core's primitive batch; none: nothing is drawn.
    virtual DXPrimitiveBatch* primitiveBatch() = 0;
    // Forgets which vertex and pixel programs are bound (shader core and
    // device-state cache), so that the batch binds its own.
    virtual void forgetBoundShaders() = 0;

protected:
    ~ParticleLayerOwner() = default;
};

} // namespace kv
