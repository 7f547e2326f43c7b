// The scene's update operations: each does the scene's own chores and hands
// the same operation to the objects of its lists through their schedules.
#include "scene/Scene.h"

#include "core/debug/StandInTrace.h"
#include "core/time/CurrentTime.h"
#include "core/timer/TimerCore.h"
#include "model/Model.h"
#include "scene/Light.h"
#include "scene/Particle.h"
#include "scene/SceneHost.h"
#include "scene/rain/SceneRain.h"

#include <vector>

namespace kv {

namespace {

// The lighting-changed bits, one by one.
constexpr uint32_t SCENE_RELIGHT_OBJECTS = 0x00200000u;
constexpr uint32_t SCENE_REAPPLY_LIGHT_SETS = 0x00400000u;
constexpr uint32_t SCENE_LIGHTING_NOTED = 0x00100000u;

} // namespace

bool Scene::worldRuns() const
{
    return !host_ || host_->worldCameraMode() != SceneHost::CAMERA_MODE_STILLFRAME;
}

bool Scene::updateTimers(const CurrentTime& time)
{
    CurrentTime own = time;
    if (!worldRuns())
        own.world.delta = 0.0;
    timers_->update(own);
    return true;
}

bool Scene::simulate(const CurrentTime& time, int32_t)
{
    const bool runs = worldRuns();
    lists_.advanceSchedules(host_ && SceneObjectLists::waterReflectionsEnabled(host_->videoSettings()));
    // Taken before the walk: a light shown during it (lights come after the
    // models) makes the next simulate's models due.
    const bool forced = (sceneFlags & SCENE_FORCE_DUE) != 0 || modelLightsStale_;
    modelLightsStale_ = false;
    (void)lists_.forwardToAll(time, runs, SceneOperation::Simulate, forced);
    sceneFlags &= ~SCENE_FORCE_DUE;
    if (runs)
        updateShadows(time);
    return true;
}

bool Scene::update(const CurrentTime& time, int32_t)
{
    updateAmbientSounds();
    const bool runs = worldRuns();
    (void)lists_.dialogs.forward(time, false, SceneOperation::Update, false);
    if (runs)
        updateCameras(time);
    (void)lists_.forwardToAll(time, runs, SceneOperation::Update, false);
    // Collected first and deleted after the scan, so that no list changes
    // under it.
    std::vector<Model*> doomedModels;
    for (int32_t i = 0; i < modelCount(); ++i)
        if (Model* model = modelAt(i); model && (model->flagWord() & Model::FLAG_DELETE_REQUEST) != 0)
            doomedModels.push_back(model);
    for (Model* model : doomedModels)
        (void)deleteModel(model);
    std::vector<Particle*> finishedParticles;
    for (int32_t i = 0; i < particleCount(); ++i)
        if (Particle* particle = particleAt(i); particle && particle->finished())
            finishedParticles.push_back(particle);
    for (Particle* particle : finishedParticles)
        (void)deleteParticle(particle);
    deletePendingSounds();
    if (runs && !(host_ && host_->dialogActive()))
        (void)refreshTeleportPoints(time);
    return true;
}

bool Scene::frameUpdate(const CurrentTime& time, int32_t)
{
    updateSky(time);
    (void)lists_.forwardToAll(time, worldRuns(), SceneOperation::FrameUpdate, false);
    return true;
}

bool Scene::renderUpdate(const CurrentTime& time, int32_t)
{
    const bool runs = worldRuns();
    bool result = true;
    if (runs && (sceneFlags & (SCENE_RELIGHT_OBJECTS | SCENE_REAPPLY_LIGHT_SETS)) != 0)
        result = relight();
    (void)lists_.forwardToAll(time, runs, SceneOperation::RenderUpdate, false);
    // A scene just made shows its effects as they would stand after a
    // period of running: each warms up at its first drawn frame.
    if ((sceneFlags & SCENE_RENDER_UPDATE_PENDING) != 0) {
        for (int32_t i = 0; i < particleCount(); ++i)
            if (Particle* particle = particleAt(i))
                particle->setFlags(PARTICLE_PREWARM_REQUEST, true);
        sceneFlags &= ~SCENE_RENDER_UPDATE_PENDING;
    }
    (void)updateGridBlocking(time);
    if (runs)
        evaluateModelViews();
    updateRenderModels(time);
    return result;
}

bool Scene::relight()
{
    traceStandIn("scene: relight");
    bool result = true;
    // The light sets stay the names selected for the scene; nothing is
    // applied to them yet.
    sceneFlags &= ~(SCENE_REAPPLY_LIGHT_SETS | SCENE_LIGHTING_NOTED);
    if ((sceneFlags & SCENE_RELIGHT_OBJECTS) != 0) {
        sceneFlags &= ~SCENE_RELIGHT_OBJECTS;
        for (int32_t i = 0; i < modelCount(); ++i)
            if (Model* model = modelAt(i); model && !model->relight())
                result = false;
        for (int32_t i = 0; i < particleCount(); ++i)
            if (Particle* particle = particleAt(i); particle && !particle->relight())
                result = false;
        for (int32_t i = 0; i < lightCount(); ++i)
            if (Light* light = lightAt(i))
                (void)light->relight();
    }
    // The rain's materials read their waves again for the new lighting.
    if (rain_)
        rain_->requestWaves();
    return result;
}

} // namespace kv
