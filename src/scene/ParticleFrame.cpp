// A particle's layers through the frame: built from the effect, culled,
// simulated, queued and drawn, pushed to and popped from the effect's
// render context, and freed.
#include "scene/Particle.h"

#include "core/log/Logger.h"
#include "core/resource/ResourceEntry.h"
#include "model/Model.h"
#include "scene/Scene.h"
#include "scene/particle/KvParticleData.h"
#include "scene/particle/ParticleContexts.h"
#include "scene/particle/ParticleHost.h"
#include "scene/particle/ParticleLayerState.h"

#include <cmath>

namespace kv {

namespace {

// The camera-distance key: nearer particles get larger keys.
constexpr double SORT_KEY_BASE = 100000000.0;
// At distance 12.5 the key is 100000000 - 125000 = 99875000. It reaches zero at distance 10000,
// and particles beyond that all share key 0.
constexpr double SORT_KEY_PER_UNIT = 10000.0;

} // namespace

// A particle may have no host, from the start or after hostGone. This and the following accessors
// then answer with a neutral value instead of failing.
CurrentTime Particle::currentTime() const
{
    return host_ ? host_->particleTime() : CurrentTime();
}

bool Particle::gamePaused() const
{
    return host_ && host_->gamePaused();
}

bool Particle::sceneCamera(ParticleCameraView& view) const
{
    return host_ && host_->sceneCamera(view);
}

bool Particle::sceneCameraFlag() const
{
    return host_ && host_->sceneCameraFlag();
}

int32_t Particle::ownerPvsVisible(int32_t layer) const
{
    // Keeps "not registered" apart from "registered but unseen": the first gives PVS_NO_ENTRY, the
    // second 0.
    const Scene* scene = pvsIndex >= 0 ? owner() : nullptr;
    if (!scene)
        return PVS_NO_ENTRY;
    return scene->visibility().partVisible(*this, layer) ? 1 : 0;
}

MaterialVideo Particle::materialVideo() const
{
    return host_ ? host_->particleMaterialVideo() : MaterialVideo{};
}

TextureManager* Particle::textureManager()
{
    return host_ ? host_->particleTextures() : nullptr;
}

DXPrimitiveBatch* Particle::primitiveBatch()
{
    return host_ ? host_->particleBatch() : nullptr;
}

void Particle::forgetBoundShaders()
{
    if (host_)
        host_->forgetBoundShaders();
}

const Intersection* Particle::visibilityPartVolume(int32_t part) const
{
    if (part < 0 || part >= layerCount())
        return nullptr;
    // Points into the layer state, so it is valid only until freeLayers or buildLayers runs.
    return &layer(part).bounds;
}

void Particle::buildLayers(int32_t count)
{
    freeLayers();
    layers_.reserve(static_cast<size_t>(count));
    for (int32_t index = 0; index < count; ++index) {
        // States are allocated one by one, so their addresses hold for as long as the layers
        // exist. Each is in the list before init runs on it.
        layers_.push_back(std::make_unique<ParticleLayerState>());
        layers_.back()->init(*this, index);
    }
}

void Particle::recomputeBounds()
{
    for (const auto& state : layers_)
        state->updateBounds();
}

void Particle::resetLayerScales()
{
    for (const auto& state : layers_) {
        (void)state->setScale(Vector3{1.0f, 1.0f, 1.0f});
        state->updateBounds();
    }
}

void Particle::freeLayers()
{
    for (const auto& state : layers_) {
        state->material.release(false);
        state->points.clear();
        state->liveCount = 0;
    }
    layers_.clear();
}

bool Particle::setScale(const Vector3& scale)
{
    // Stored before the effect is checked, so the value survives a false return.
    scale_ = scale;
    const KvParticleData* loaded = effect();
    if (!loaded)
        return false;
    for (const auto& state : layers_)
        (void)state->setScale(scale);
    // Only billboard effects start their layers over after a scale change; others keep their
    // running state.
    if (loaded->type == PARTICLE_EFFECT_BILLBOARD) {
        const CurrentTime now = currentTime();
        for (const auto& state : layers_)
            state->reset(now);
    }
    return setPose(pose_);
}

void Particle::resetLayers(const CurrentTime& time)
{
    for (const auto& state : layers_) {
        (void)state->setScale(state->baseScale);
        state->reset(time);
    }
    (void)update(time, 2);
}

void Particle::clearLayers(const CurrentTime& time)
{
    for (const auto& state : layers_)
        state->restartCycle();
    (void)update(time, 2);
    // Raised after the update, so only a later renderUpdate can use it up and play the sound.
    ownerFlags |= PARTICLE_SOUND_PENDING;
}

bool Particle::hasLivePoints() const
{
    for (const auto& state : layers_)
        if (state->liveCount > 0)
            return true;
    return false;
}

bool Particle::layerDrawn(int32_t index) const
{
    if (index < 0 || index >= layerCount())
        return false;
    const ParticleLayerState& state = layer(index);
    return state.hasFlag(PARTICLE_LAYER_ACTIVE) && state.hasFlag(PARTICLE_LAYER_POINTS_VISIBLE);
}

bool Particle::render()
{
    if (!active())
        return false;
    const KvParticleData* loaded = effect();
    if (!loaded)
        return false;
    // A layer that cannot get its material is skipped and the result stays true; renderLayer
    // reports the same case as false.
    for (const auto& state : layers_)
        if (state->hasFlag(PARTICLE_LAYER_ACTIVE) && state->allocateMaterial())
            (void)state->draw(*loaded);
    return true;
}

bool Particle::renderLayer(int32_t index)
{
    const KvParticleData* loaded = effect();
    if (!loaded || index < 0 || index >= layerCount())
        return false;
    ParticleLayerState& state = layer(index);
    if (!state.hasFlag(PARTICLE_LAYER_ACTIVE) || !state.allocateMaterial())
        return false;
    return state.draw(*loaded);
}

bool Particle::prepareFrame()
{
    // Both bits are worked out afresh for each frame. The early returns below leave them clear,
    // and renderUpdate then neither prewarms nor advances emission, so this has to run before it.
    ownerFlags &= ~(PARTICLE_SIMULATING | PARTICLE_DRAWN);
    if (!active())
        return false;
    // Detached particles and those without a scene skip the camera and sprite tests and go
    // straight to their layers.
    if (sceneLink_ != 0 && !detached()) {
        ParticleCameraView camera;
        if (!sceneCamera(camera))
            return false;
        if (sceneCameraFlag()) {
            const Vector3 to = camera.position - pose_.origin;
            const double distance = std::sqrt(static_cast<double>(to.x) * to.x + static_cast<double>(to.y) * to.y +
                static_cast<double>(to.z) * to.z);
            // Far (or not a number: a pose from a save) sorts as the farthest.
            const double key = SORT_KEY_BASE - SORT_KEY_PER_UNIT * distance;
            // The test comes before the cast because converting NaN or an out-of-range double to
            // an integer is undefined. The largest key, 100000000 at distance 0, fits in 32 bits.
            sortKey = key >= 0.0 ? static_cast<int32_t>(std::trunc(key)) : 0;
            if (host_ && !host_->screenSpriteShows(*this))
                return false;
        } else {
            sortKey = 0;
        }
    }
    for (const auto& state : layers_) {
        if (state->testVisibility())
            ownerFlags |= PARTICLE_DRAWN;
        // Simulation depends on the layer's box, drawing on its points, so a layer with its box in
        // view keeps running while no point is drawn.
        if (state->hasFlag(PARTICLE_LAYER_BOX_VISIBLE))
            ownerFlags |= PARTICLE_SIMULATING;
    }
    // A hidden parent model stops the drawing only; simulation goes on. Parents that are not
    // models have no such effect.
    if (parentLink.parent.word() != 0)
        if (const auto* model = dynamic_cast<const Model*>(parentLink.parent.object()); model && !model->visible())
            ownerFlags &= ~PARTICLE_DRAWN;
    return has(PARTICLE_DRAWN);
}

// Runs in a fixed order: pose, prewarm, layer simulation, sound, bounds, visibility registry,
// relight. The later steps depend on flags that the earlier ones set, such as a move noticed while
// following the parent.
bool Particle::renderUpdate(const CurrentTime& time, int32_t)
{
    if (detached())
        (void)prepareFrame();
    const bool linked = parentLink.parent.word() != 0;
    if (linked)
        updateLinkedPose();
    if (!active())
        return true;
    const KvParticleData* loaded = effect();
    // Both bits are needed, so a prewarm request waits until the particle is first drawn and is
    // then spent.
    if (has(PARTICLE_DRAWN | PARTICLE_PREWARM_REQUEST)) {
        ownerFlags &= ~PARTICLE_PREWARM_REQUEST;
        if (loaded)
            for (const auto& state : layers_)
                state->prewarm(*loaded);
    }
    bool result = true;
    const bool simulating = has(PARTICLE_SIMULATING);
    // A linked particle updates its layers even out of view, with simulating false telling them
    // so.
    if (simulating || linked) {
        // Cleared first so that it reflects this update alone; layers raise it again through
        // markEmitted.
        ownerFlags &= ~PARTICLE_EMITTED;
        if (loaded)
            for (const auto& state : layers_)
                if (!state->update(*loaded, time, simulating))
                    result = false;
    }
    // Plays once per request, on an update in which something was emitted. The pending bit goes
    // down before the call, so a sound that playSound declines is not tried again.
    if (has(PARTICLE_SIMULATING | PARTICLE_SOUND_PENDING | PARTICLE_EMITTED)) {
        ownerFlags &= ~PARTICLE_SOUND_PENDING;
        playSound();
    }
    // When a registry update is pending, the next block recomputes the bounds itself, which avoids
    // doing it twice.
    if (simulating && !has(PARTICLE_PVS_UPDATE_PENDING))
        recomputeBounds();
    if (has(PARTICLE_PVS_UPDATE_PENDING) && pvsIndex >= 0) {
        if (Scene* scene = owner()) {
            // The registry takes part volumes from these bounds, so they must be current before it
            // is told.
            recomputeBounds();
            scene->visibility().updateObjectAt(pvsIndex, nullptr);
        }
        ownerFlags &= ~PARTICLE_PVS_UPDATE_PENDING;
    }
    if (has(PARTICLE_SIMULATING | PARTICLE_RELIGHT_PENDING))
        (void)relight();
    return result;
}

bool Particle::frameUpdate(const CurrentTime&, int32_t)
{
    if (!has(PARTICLE_WATCH_END))
        return true;
    // The end is noticed only after points have been seen, so a particle that has not emitted yet
    // is not taken for finished. Live counts of 0, 5, 0 over three frames give nothing, then
    // PARTICLE_HAD_POINTS, then PARTICLE_FINISHED.
    if (hasLivePoints()) {
        ownerFlags |= PARTICLE_HAD_POINTS;
    } else if (has(PARTICLE_HAD_POINTS)) {
        ownerFlags &= ~PARTICLE_HAD_POINTS;
        ownerFlags |= PARTICLE_FINISHED;
    }
    return true;
}

bool Particle::push()
{
    const char* instance = instanceName_.c_str();
    if (pushed())
        return logger().error("Can't push particle [%s] twice", instance);
    // A restored particle finds its saved registration again.
    if (pvsIndex >= 0)
        if (Scene* scene = owner())
            (void)scene->visibility().rebind(*this);
    bool result = true;
    // A failure here is remembered, not returned at once, so the layers below still get their
    // materials.
    if (!host_ || !host_->particleContexts().addInstance(data_, *this))
        result = false;
    const KvParticleData* loaded = effect();
    if (loaded) {
        // The layer states must match the effect one to one, since both are reached by the same
        // index further on.
        if (loaded->layerCount() != layerCount())
            return logger().error("Can't push particle [%s]: particle layers is changed from [%i] to [%i]", instance,
                layerCount(), loaded->layerCount());
        const int32_t details = host_ ? host_->detailLevel() : 0;
        for (int32_t index = 0; index < loaded->layerCount(); ++index) {
            // One layer that asks for too much turns off the whole particle: with minDetails 2 at
            // detail level 1 it is hidden and popped. That counts as success, hence the true
            // result.
            if (loaded->layer(index).limits.minDetails <= details)
                continue;
            logger().info("Disable particle [%s] (class [%s]): current graphics details too low", instance,
                dataName().c_str());
            ownerFlags &= ~PARTICLE_SHOWN;
            if (pushed())
                (void)pop(true);
            return true;
        }
    }
    for (int32_t index = 0; index < layerCount(); ++index) {
        ParticleLayerState& state = layer(index);
        // Without an effect each layer fails here. The loop carries on after a failure so that
        // each bad layer is logged.
        if (!loaded || !state.setupMaterial(*loaded) || !state.allocateMaterial()) {
            logger().error("Can't push particle [%s] layer [%i]", instance, index);
            result = false;
        }
    }
    return result;
}

bool Particle::pop(bool releaseTextures)
{
    if (!pushed())
        return logger().error("Can't pop particle [%s]: push first", instanceName_.c_str());
    for (const auto& state : layers_)
        state->material.release(releaseTextures);
    // The materials are already released by now, even though the result is false.
    if (!host_)
        return false;
    return host_->particleContexts().removeInstance(data_, *this);
}

bool Particle::release()
{
    bool result = true;
    // The order matters: the registry may still look at the layers' volumes and pop walks the
    // layers to release materials, so they are freed last. The destructor runs this too.
    unregisterVisibility();
    if (pushed() && !pop(false))
        result = false;
    if (pvsIndex >= 0)
        unregisterVisibility();
    freeLayers();
    return result;
}

void Particle::hostGone()
{
    if (pushed()) {
        // Leaves the resource directly, not through the host's contexts as pop does. Clearing the
        // bit afterwards keeps the release in the destructor from trying to pop again.
        if (data_)
            (void)data_->pop(*this);
        ownerFlags &= ~PARTICLE_PUSHED;
    }
    for (const auto& state : layers_)
        state->material.release(false);
    // Cleared last; from here on textureManager() and the other accessors give their answers for
    // no host. The layer states stay until release.
    host_ = nullptr;
}

} // namespace kv
