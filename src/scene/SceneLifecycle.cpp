// The scene's life after its set-up: pushed while it is the current scene
// (its objects registered for drawing, list by list), popped when it stops
// being current, released (its objects deleted) before it is destroyed.
// A failure in one list is logged and the others are still handled.
#include "scene/Scene.h"

#include "core/debug/StandInTrace.h"
#include "core/log/Logger.h"
#include "core/resource/ResourceEntry.h"
#include "core/time/CurrentTime.h"
#include "core/timer/TimerCore.h"
#include "model/Model.h"
#include "render/pass/shadow/SceneShadows.h"
#include "scene/Light.h"
#include "scene/ObjectRepository.h"
#include "scene/Particle.h"
#include "scene/SceneHost.h"
#include "scene/SceneShadowWorld.h"
#include "scene/SceneModelHost.h"
#include "scene/SceneParticleHost.h"
#include "scene/SceneSpriteHost.h"
#include "scene/Sprite.h"
#include "scene/waypoint/WaypointDataInstance.h"
#include "ui/SceneActionDataManager.h"

#include <exception>

namespace kv {

namespace {

// The stand-in objects cannot refuse a push; a model or sprite that throws
// while it is pushed is reported and counted as failed.
template <class Push>
bool guardedPush(Push push, bool sprite, const std::string& object, const std::string& scene)
{
    try {
        return push();
    } catch (const std::exception&) {
        if (sprite)
            return logger().error("Exception Cannot push sprite [%s] to scene [%s]", object.c_str(), scene.c_str());
        return logger().error("Exception Cannot push model [%s] to scene [%s]", object.c_str(), scene.c_str());
    }
}

float fractionOf(int32_t index, int32_t count)
{
    return count > 0 ? static_cast<float>(index) / static_cast<float>(count) : 0.0f;
}

} // namespace

Scene::~Scene()
{
    const char* scene = GameObject::name().c_str();
    reportUnreleasedSounds();
    if (!lists_.models.empty())
        logger().systemError(" Scene [%s] required call release() before destructor (models)", scene);
    if (!lists_.particles.empty())
        logger().systemError(" Scene [%s] required call release() before destructor (particles)", scene);
    if (!lists_.lights.empty())
        logger().systemError(" Scene [%s] required call release() before destructor (lights)", scene);
    if (kept_.physicsScene != 0u)
        logger().systemError(" Scene [%s] required call release() before destructor (Physics)", scene);
    if (timers_->count() > 0)
        logger().systemError(" Scene [%s] required call release() before destructor (timers)", scene);
    if (waypointSet_ && waypointSet_->flags() == WaypointDataRef::FLAG_PUSHED) {
        logger().error("Found unreleased waypoint data [%s]", waypointSet_->entry().name());
        (void)waypointSet_->pop();
    }
    // A rain still registered with its map would be left behind in the
    // map's owners.
    releaseRain();
    sceneFlags = 0;
    // Reports the timers that are left, and lets them go.
    timers_->release();
    // A context must not keep a scene that is gone.
    (void)unregisterFromData();
    // Particles the repository still holds must not reach the contexts that
    // go with the scene.
    for (int32_t i = 0; i < particleCount(); ++i)
        if (Particle* particle = particleAt(i))
            particle->hostGone();
    // Nor may the models reach the scene's services.
    for (int32_t i = 0; i < modelCount(); ++i)
        if (Model* model = modelAt(i); model && model->sceneHost() == modelHost_.get())
            model->setSceneHost(nullptr);
    // The objects stay with the repository that owns them; none of them may
    // keep the drawn models that go with the scene.
    popRenderModels();
}

bool Scene::push()
{
    const std::string& scene = GameObject::name();
    // Read even for a scene already pushed: the settings may have changed.
    if (host_)
        readLodLightLimits(host_->gameSettings());
    if (pushed())
        return logger().error("Can't push scene [%s]: Already on stack", scene.c_str());
    if (!registerWithData())
        return logger().error("Can't push scene data [%s]", scene.c_str());
    sceneFlags |= SCENE_PUSHED;
    reportProgress(SceneHost::PROGRESS_REFRESH, 0.0f);
    // A debug scene has nothing of its own to push.
    if (isDebugScene())
        return true;
    // A data scene whose data cannot be read stays registered, with nothing
    // of its own pushed.
    if (!loadSceneData())
        return logger().error("Can't load scene source data [%s]", scene.c_str());
    bool result = true;
    if (sky_.data() && !sky_.push())
        result = false;
    if (!pushSounds()) {
        logger().error("Can't push scene sounds");
        result = false;
    }
    if (!triggers_.push()) {
        logger().error("Can't push scene triggers data");
        result = false;
    }
    if (waypointSet_ && !waypointSet_->push()) {
        logger().error("Can't push scene [%s] waypoints data", scene.c_str());
        result = false;
    }
    // A scene without screen-action data has nothing to push.
    ResourceEntry* const screens = actions_->resource();
    if (screens && !screens->slot().has(SLOT_UNAVAILABLE) && !SceneActionDataManager::push(*actions_)) {
        logger().error("Can't push scene [%s] actions data", scene.c_str());
        result = false;
    }
    if (!pushLights())
        logger().error("Can't right push scene lights");
    if (!pushModels()) {
        logger().error("Can't push scene models");
        result = false;
    }
    if (!pushSprites()) {
        logger().error("Can't push scene sprites");
        result = false;
    }
    if (!pushParticles()) {
        logger().error("Can't push scene particles");
        result = false;
    }
    if (!pushDialogs()) {
        logger().error("Can't push scene dialogs");
        result = false;
    }
    pushRenderModels();
    reportProgress(SceneHost::PROGRESS_REFRESH, 0.0f);
    reportProgress(SceneHost::PROGRESS_REFRESH, 0.0f);
    return result;
}

bool Scene::pushLights()
{
    bool result = true;
    for (int32_t i = 0; i < lightCount(); ++i) {
        Light* light = lightAt(i);
        if (!light)
            continue;
        // A light of the scene's data registers and has its textures
        // loaded; the debug scene's light without data is drawn as it is.
        if (light->data() && !light->registered())
            result = light->push() && result;
        light->pushed = !light->data() || (light->flags() & Light::FLAG_PUSHED) != 0;
        reportProgress(SceneHost::PROGRESS_REFRESH, 0.0f);
    }
    return result;
}

bool Scene::pushModels()
{
    const std::string& scene = GameObject::name();
    bool result = true;
    for (int32_t i = 0; i < modelCount(); ++i) {
        reportProgress(SceneHost::PROGRESS_SCENE, 0.5f + 0.25f * fractionOf(i, modelCount()));
        Model* model = modelAt(i);
        if (!model) {
            result = logger().error(" Model %i in scene [%s] has NULL ptr", i, scene.c_str());
            continue;
        }
        // A hidden model still belongs to the pushed scene: marking it lets a
        // later show put it into the render context.
        model->pushed = true;
        if (!model->visible())
            continue;
        const bool pushedNow = guardedPush(
            [model] { return (model->flags & ModelFlag::PUSHED) != 0 || model->push(); },
            false, model->name(), scene);
        if (!pushedNow)
            result = false;
    }
    return result;
}

bool Scene::pushSprites()
{
    const std::string& scene = GameObject::name();
    bool result = true;
    for (int32_t i = 0; i < spriteCount(); ++i) {
        Sprite* sprite = spriteAt(i);
        if (!sprite) {
            result = logger().error("Sprite %i in scene [%s] has NULL ptr", i, scene.c_str());
            continue;
        }
        if (!sprite->visible() || sprite->pushed())
            continue;
        if (!guardedPush([sprite] { return sprite->push(); }, true, sprite->name(), scene))
            result = logger().error(" Cannot push sprite [%s] to scene [%s]", sprite->name().c_str(), scene.c_str());
        reportProgress(SceneHost::PROGRESS_REFRESH, 0.0f);
    }
    return result;
}

bool Scene::pushParticles()
{
    const std::string& scene = GameObject::name();
    bool result = true;
    for (int32_t i = 0; i < particleCount(); ++i) {
        reportProgress(SceneHost::PROGRESS_SCENE, 0.75f + 0.25f * fractionOf(i, particleCount()));
        Particle* particle = particleAt(i);
        if (!particle) {
            result = logger().error(" Particle [%i] in scene [%s] has NULL ptr", i, scene.c_str());
            continue;
        }
        if (!particle->visible() || particle->pushed())
            continue;
        if (!particle->push())
            result = false;
        reportProgress(SceneHost::PROGRESS_REFRESH, 0.0f);
    }
    return result;
}

bool Scene::pop(bool unload)
{
    const std::string& scene = GameObject::name();
    if (!pushed())
        return logger().error("Can't pop scene [%s]: push first", scene.c_str());
    if (!unregisterFromData())
        return logger().error("Can't pop scene data [%s]", scene.c_str());
    sceneFlags &= ~SCENE_PUSHED;
    // A sky that cannot be popped (hidden since its push) is reported and
    // the rest of the scene goes on.
    if (sky_.data() && !isDebugScene())
        (void)sky_.pop();
    bool result = popLights();
    result = popModels(unload) && result;
    result = popSprites() && result;
    result = popParticles(unload) && result;
    result = popDialogs() && result;
    // The current camera's played words go with the scene (the time only
    // sizes the field of view the game camera mode gives back).
    if (CameraCore* camera = currentSceneCamera())
        (void)camera->pop(CurrentTime{});
    if (!triggers_.pop()) {
        logger().error("Can't pop scene triggers data");
        result = false;
    }
    if (waypointSet_ && waypointSet_->flags() == WaypointDataRef::FLAG_PUSHED && !waypointSet_->pop())
        logger().error("Can't pop scene [%s] waypoints data", scene.c_str());
    if (actions_->pushedIntoResource() && !SceneActionDataManager::pop(*actions_))
        logger().error("Can't pop scene [%s] actions data", scene.c_str());
    popRenderModels();
    result = popSounds() && result;
    sceneFlags |= SCENE_LIGHTING_CHANGED;
    return result;
}

bool Scene::popLights()
{
    bool result = true;
    for (int32_t i = 0; i < lightCount(); ++i) {
        if (Light* light = lightAt(i)) {
            if (light->registered())
                result = light->pop() && result;
            light->pushed = false;
        }
    }
    return result;
}

bool Scene::popModels(bool unload)
{
    // The stand-in models hold no textures for `unload` to free.
    (void)unload;
    const std::string& scene = GameObject::name();
    bool result = true;
    for (int32_t i = 0; i < modelCount(); ++i) {
        Model* model = modelAt(i);
        if (!model) {
            result = logger().error("POP: Model [%i] in scene [%s] has NULL ptr", i, scene.c_str());
            continue;
        }
        if (!model->pushed)
            continue;
        model->leaveScene();
        reportProgress(SceneHost::PROGRESS_REFRESH, 0.0f);
    }
    return result;
}

bool Scene::popSprites()
{
    const std::string& scene = GameObject::name();
    bool result = true;
    for (int32_t i = 0; i < spriteCount(); ++i) {
        Sprite* sprite = spriteAt(i);
        if (!sprite) {
            result = logger().error("POP: Sprite [%i] in scene [%s] has NULL ptr", i, scene.c_str());
            continue;
        }
        if (!sprite->visible() || !sprite->pushed())
            continue;
        if (!sprite->pop(true))
            result = logger().error("Fail pop sprite [%s] from  scene [%s]", sprite->name().c_str(), scene.c_str());
        reportProgress(SceneHost::PROGRESS_REFRESH, 0.0f);
    }
    return result;
}

bool Scene::popParticles(bool unload)
{
    const std::string& scene = GameObject::name();
    bool result = true;
    for (int32_t i = 0; i < particleCount(); ++i) {
        Particle* particle = particleAt(i);
        if (!particle) {
            result = logger().error(" Particle [%i] in scene [%s] has NULL ptr", i, scene.c_str());
            continue;
        }
        if (particle->pushed() && !particle->pop(unload))
            result = false;
    }
    return result;
}

bool Scene::release()
{
    if (pushed())
        (void)pop(false);
    releaseRain();
    // The pop above took every sound off the stack; one still on it plays
    // past its scene's pop and is cut off here. Then the sounds are heard
    // stopping before they go.
    disconnectStackedSounds();
    (void)releaseSounds();
    // The current camera's words stopped with the pop above; another camera
    // may still hold words, which go with it, leaving the game's flag alone.
    for (const auto& camera : cameras_)
        camera->dropWords();
    cameras_.clear();
    currentCamera_ = -1;
    // The waypoint set's live objects go; the set stays loaded.
    if (waypointSet_)
        if (const WaypointDataInstance* set = waypointSet_->data(); set && set->allocated)
            (void)waypointSet_->deallocate();
    for (const auto& waypoint : dynamicWaypoints_)
        waypoint->releaseInstance();
    dynamicWaypoints_.clear();
    // Models, particle effects, sprites, dialogs, then lights: the first
    // entry each time, deleted when it resolves (its delete operation puts
    // the last entry in its place), dropped when it does not.
    while (!lists_.models.empty())
        if (Model* model = modelAt(0); !model || !deleteModel(model))
            lists_.models.removeAt(0);
    while (!lists_.particles.empty())
        if (Particle* particle = particleAt(0); !particle || !deleteParticle(particle))
            lists_.particles.removeAt(0);
    while (!lists_.sprites.empty())
        if (Sprite* sprite = spriteAt(0); !sprite || !deleteSprite(sprite))
            lists_.sprites.removeAt(0);
    releaseDialogs();
    while (!lists_.lights.empty())
        if (Light* light = lightAt(0); !light || !deleteLight(light))
            lists_.lights.removeAt(0);
    triggers_.release();
    mainCharacter_ = 0;
    lightSets_.clear();
    timers_->removeAll();
    shadows_->clear();
    return true;
}

} // namespace kv
