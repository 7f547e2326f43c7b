/*
 * Carries out what models ask of their scene by passing each request to the scene or to one of its
 * parts: lights, particles, shadows, visibility, dialog and the game's host. Particles and lights
 * are named by links that are resolved again on each call, so an object that is gone gives false
 * or an empty result and no object pointer is kept here. The scene's host, renderer and light set
 * library may be absent and are checked before use, while the shadow lists are used unchecked and
 * must exist. Visibility has an order of its own: updating and unregistering first bind a
 * registration index that came from a save.
 */
#include "scene/SceneModelHost.h"

#include "character/ModelController.h"
#include "core/log/Logger.h"
#include "core/resource/ResourceEntry.h"
#include "core/resource/kinds/LightSetLibrary.h"
#include "model/Model.h"
#include "render/pass/RenderCamera.h"
#include "render/frame/RenderCore.h"
#include "render/pass/shadow/SceneShadows.h"
#include "scene/Light.h"
#include "scene/Particle.h"
#include "render/frame/RenderCore.h"
#include "scene/CameraCore.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "scene/SceneHost.h"
#include "scene/kinds/LightDataManager.h"
#include "scene/light/SceneModelLight.h"
#include "scene/pvs/ScenePVS.h"

#include <algorithm>

namespace kv {

SceneModelHost& Scene::modelHost()
{
    // The host is built on the first request and reused afterwards, so a scene that is never asked
    // for one does not pay for it.
    if (!modelHost_)
        modelHost_ = std::make_unique<SceneModelHost>(*this);
    return *modelHost_;
}

GameObjectLink SceneModelHost::findParticle(const std::string& name)
{
    return GameObjectLink::fromObject(scene_.findParticle(name));
}

GameObjectLink SceneModelHost::createParticle(const std::string& name, const std::string& effect,
    const Vector3& size, const PoseMatrix& pose)
{
    Particle* particle = scene_.createParticle(effect, name.c_str(), 1.0f, pose);
    // A zero link tells the caller that no particle was made. The result of setScale is dropped,
    // so a particle that refuses the size is still returned.
    if (!particle)
        return 0;
    (void)particle->setScale(size);
    return GameObjectLink::fromObject(particle);
}

bool SceneModelHost::deleteParticle(GameObjectLink particle)
{
    Particle* found = scene_.resolveAs<Particle>(particle, OBJECT_PARTICLE);
    return found && scene_.deleteParticle(found);
}

bool SceneModelHost::particlePaused(GameObjectLink particle)
{
    const Particle* found = scene_.resolveAs<Particle>(particle, OBJECT_PARTICLE);
    return found && found->paused();
}

void SceneModelHost::pauseParticle(GameObjectLink particle)
{
    if (Particle* found = scene_.resolveAs<Particle>(particle, OBJECT_PARTICLE))
        (void)found->setPaused(true, true);
}

std::string SceneModelHost::particleEffect(GameObjectLink particle)
{
    const Particle* found = scene_.resolveAs<Particle>(particle, OBJECT_PARTICLE);
    // An empty string means that the link resolved to no particle.
    return found ? found->dataName() : std::string();
}

GameObjectLink SceneModelHost::addLight(const std::string& name, const std::string& dataName,
    const ModelLight& stored, const PoseMatrix& pose)
{
    // The model's lights are light data of their own, "<data>.<light>": an
    // entry that already holds a light keeps it.
    LightDataManager* lightData = scene_.host_ ? scene_.host_->lightData() : nullptr;
    // The stored light is adopted under dataName before addLight is given that same name. When the
    // stored light is of another type or there is no light data manager, adoption is skipped and
    // the light is still requested by name.
    if (const auto* sceneLight = dynamic_cast<const SceneModelLight*>(&stored); sceneLight && lightData)
        (void)lightData->adoptLight(dataName.c_str(), sceneLight->light());
    return GameObjectLink::fromObject(scene_.addLight(dataName, name, &pose));
}

bool SceneModelHost::deleteLight(GameObjectLink light)
{
    Light* found = scene_.resolveAs<Light>(light, OBJECT_LIGHT);
    return found && scene_.deleteLight(found);
}

bool SceneModelHost::setLightEnabled(GameObjectLink light, bool on)
{
    Light* found = scene_.resolveAs<Light>(light, OBJECT_LIGHT);
    if (!found)
        return false;
    found->setEnabled(on);
    return true;
}

bool SceneModelHost::setLightLightSet(GameObjectLink light, const LightSet* set)
{
    Light* found = scene_.resolveAs<Light>(light, OBJECT_LIGHT);
    if (!found)
        return false;
    // The light keeps the pointer itself, so the set must stay valid for as long as the light
    // refers to it. Null is stored like any other value.
    found->lightSet = set;
    return true;
}

bool SceneModelHost::linkChild(GameObjectLink child, const GameObject& parent, const PoseMatrix& offset,
    const std::string& bone)
{
    // The child is looked up in the parent's object table, not through this host's scene. An empty
    // bone name is handed on as null.
    GameObject* object = child.objectIn(parent.table());
    return object && object->parentLink.set(bone.empty() ? nullptr : bone.c_str(), &parent, offset);
}

int32_t SceneModelHost::timeOfDay() const
{
    return scene_.sky().timeOfDay;
}

const LightSet* SceneModelHost::requestLightSet(const std::string& name)
{
    return scene_.lightSetLibrary_ ? scene_.lightSetLibrary_->request(std::string_view(name), false) : nullptr;
}

const LightSet* SceneModelHost::areaLightSet(const Vector3& centre, float radius, int32_t timeOfDay)
{
    (void)radius;
    return scene_.modelLightSet(centre, timeOfDay);
}

bool SceneModelHost::collectLights(const IntersectionOBBox& box, const LightSet* set,
    std::vector<GameObjectLink>& out)
{
    return scene_.collectModelLights(box, set, out);
}

bool SceneModelHost::isShadowLight(GameObjectLink light) const
{
    const Light* found = scene_.resolveAs<Light>(light, OBJECT_LIGHT);
    if (!found)
        return false;
    constexpr uint32_t shadowLight = Light::FLAG_SHADOW | Light::FLAG_ENABLED | Light::FLAG_SHOWN;
    // Comparing with the whole mask demands all three flags at once: a light that casts shadows
    // and is enabled but not shown fails.
    return (found->flags() & shadowLight) == shadowLight;
}

bool SceneModelHost::drawLight(GameObjectLink light, ModelDrawLight& out) const
{
    const Light* found = scene_.resolveAs<Light>(light, OBJECT_LIGHT);
    if (!found)
        return false;
    constexpr uint32_t lighting = Light::FLAG_ENABLED | Light::FLAG_SHOWN;
    // The record is a pointer to the light's element and not a copy, so it must not be used after
    // that element is gone. A light that is off or hidden still returns true, and the caller has
    // to look at lightsModels.
    out.record = &found->element();
    out.lightsModels = (found->flags() & lighting) == lighting;
    out.fill = (found->flags() & Light::FLAG_FILL) != 0;
    return true;
}

void SceneModelHost::setLightUsed(GameObjectLink light, bool used)
{
    if (Light* found = scene_.resolveAs<Light>(light, OBJECT_LIGHT))
        found->usedThisFrame = used;
}

bool SceneModelHost::lightUsed(GameObjectLink light) const
{
    const Light* found = scene_.resolveAs<Light>(light, OBJECT_LIGHT);
    return found && found->usedThisFrame;
}

int32_t SceneModelHost::lightPassLimit(int32_t lod) const
{
    const auto& limits = scene_.lodLightLimits();
    const int32_t last = static_cast<int32_t>(limits.size()) - 1;
    // With three limits, last is 2: level 5 reads entry 2 and level -1 reads entry 0. The table
    // needs at least one entry, because clamp requires its upper bound not to lie below 0.
    return limits[static_cast<size_t>(std::clamp(lod, 0, last))];
}

bool SceneModelHost::cameraPosition(Vector3& out) const
{
    const RenderCamera* camera = scene_.currentCamera();
    if (!camera)
        return false;
    // Written only when there is a camera; on false the caller's value is left as it was.
    out = camera->pose.origin;
    return true;
}

void SceneModelHost::addShadowCaster(GameObjectLink model)
{
    (void)scene_.shadows_->addCaster(model);
}

void SceneModelHost::removeShadowCaster(GameObjectLink model)
{
    // The lookup comes first, so removal is requested only for a model that is in the list.
    if (scene_.shadows_->findCaster(model))
        (void)scene_.shadows_->removeCaster(model);
}

void SceneModelHost::addShadowReceiver(GameObjectLink model)
{
    (void)scene_.shadows_->addReceiver(model);
}

void SceneModelHost::removeShadowReceiver(GameObjectLink model)
{
    // A stand-in model may carry the bit without having been listed.
    const std::vector<GameObjectLink>& receivers = scene_.shadows_->receivers();
    if (std::find(receivers.begin(), receivers.end(), model) != receivers.end())
        (void)scene_.shadows_->removeReceiver(model);
}

void SceneModelHost::drawShadowItems(const FrameView& view, ShadowModel& model)
{
    // Without a renderer nothing is drawn, and the shadow lists are not touched.
    if (scene_.render_)
        scene_.shadows_->drawReceiver(*scene_.render_, view, model);
}

bool SceneModelHost::registerVisibility(VisibilityClient& model)
{
    // A scene without areas sees every model and registers none, so its
    // saved registry stays empty.
    ScenePVS& pvs = scene_.visibility();
    // False therefore covers both a scene without areas and a registration that was turned down.
    return !pvs.areas().empty() && pvs.registerObject(model);
}

bool SceneModelHost::bindVisibility(VisibilityClient& model)
{
    ScenePVS& pvs = scene_.visibility();
    // A negative index means there is nothing to bind and counts as success, so callers go on to
    // the visibility system with unregistered models too. A registration that is already held is
    // accepted before rebind is tried, which leaves rebinding to models whose index came from a
    // save.
    if (model.visibilityIndex() < 0 || pvs.holds(model) || pvs.rebind(model))
        return true;
    // A saved index without a saved registration of the model's link: the
    // model goes unregistered rather than take another object's slot.
    logger().error("Can't find PVS registration %d of object [%s]", model.visibilityIndex(),
        model.visibilityName().c_str());
    // Clearing the index makes later calls take the negative index path above, so the error is not
    // logged again for this model at each update.
    model.setVisibilityIndex(-1);
    return false;
}

void SceneModelHost::updateVisibility(VisibilityClient& model)
{
    if (bindVisibility(model))
        scene_.visibility().updateObject(model, false);
}

void SceneModelHost::unregisterVisibility(VisibilityClient& model)
{
    // Binding comes first so that a restored model gives up the registration its saved index
    // names. If binding fails there is nothing to release.
    if (bindVisibility(model))
        scene_.visibility().unregisterObject(model);
}

int32_t SceneModelHost::visibilityEntry(const VisibilityClient& model, int32_t part) const
{
    // Unlike updating and unregistering, this query does not bind a saved index first.
    return scene_.visibility().firstArea(model, part);
}

bool SceneModelHost::partVisible(const VisibilityClient& model, int32_t part) const
{
    return scene_.visibility().partVisible(model, part);
}

AnimationDataManager* SceneModelHost::animations()
{
    return scene_.host_ ? scene_.host_->animations() : nullptr;
}

AnimationTrackerMapManager* SceneModelHost::trackerMaps()
{
    return scene_.host_ ? scene_.host_->trackerMaps() : nullptr;
}

bool SceneModelHost::crowdSequences(const std::string& group, const std::string& modelName, int32_t textureSet,
    std::string& body, std::string& face)
{
    // Without a host the answer is false, and body and face keep what the caller put in them.
    return scene_.host_ && scene_.host_->crowdSequences(scene_, group, modelName, textureSet, body, face);
}

std::string SceneModelHost::sceneName() const
{
    // The qualified call takes GameObject's own name() even if Scene declares another.
    return scene_.GameObject::name();
}

Model* SceneModelHost::mainCharacter() const
{
    return scene_.mainCharacter();
}

bool SceneModelHost::dialogRunning() const
{
    return scene_.mainDialog() != nullptr;
}

bool SceneModelHost::findFreeTeleportPoint(PoseMatrix& out)
{
    return scene_.findFreeTeleportPoint(out);
}

bool SceneModelHost::screenSpriteShows(const Model& model) const
{
    const std::string screen = scene_.screenName();
    const Sprite* sprite = screen.empty() ? nullptr : scene_.findSprite(screen);
    // No screen name, or no sprite of that name, hides nothing. Otherwise the sprite's list names
    // the models to leave out, and models not on it show.
    if (!sprite)
        return true;
    const std::vector<int32_t>& hidden = sprite->hiddenObjects;
    return std::find(hidden.begin(), hidden.end(), model.selfLink()) == hidden.end();
}

bool SceneModelHost::showsShadowReceivers() const
{
    return (scene_.sceneFlags & Scene::SCENE_SHOW_SHADOW_RECEIVERS) != 0;
}

bool SceneModelHost::showsPathGrid() const
{
    return (scene_.sceneFlags & Scene::SCENE_SHOW_PATH_GRID) != 0;
}

void SceneModelHost::setMirrorPlane(const Vector3& point, const Vector3& normal)
{
    if (RenderCore* render = scene_.render_)
        (void)render->setMirrorPlane({point.x, point.y, point.z}, {normal.x, normal.y, normal.z});
}

bool SceneModelHost::dialogLookTarget(const Model& looker, Vector3& out)
{
    GameObject* const dialog = scene_.mainDialog();
    PoseMatrix point;
    // The look point is used only when the host reports success, and only its position is passed
    // on. In every other case out keeps its old value.
    if (!dialog || !scene_.host_ || !scene_.host_->dialogLookPoint(*dialog, point, looker))
        return false;
    out = point.origin;
    return true;
}

Model* SceneModelHost::nearestModel(const Model& model) const
{
    return scene_.findNearestModel(model);
}

bool SceneModelHost::objectBonePose(const std::string& object, const std::string& bone, PoseMatrix& out) const
{
    const Model* const model = scene_.findModel(object);
    // A missing model and a missing bone both end up as a negative index, so an index of 0 or more
    // also proves that model is not null in the next line.
    const int32_t index = model ? model->findBone(bone) : -1;
    return index >= 0 && model->getBoneWorldPose(out, index);
}

int32_t SceneModelHost::gameCameraMode() const
{
    // Without a host the mode is -1.
    return scene_.host_ ? scene_.host_->worldCameraMode() : -1;
}

bool SceneModelHost::currentCameraPose(PoseMatrix& out) const
{
    const RenderCamera* camera = scene_.currentCamera();
    if (!camera)
        return false;
    out = camera->pose;
    return true;
}

bool SceneModelHost::modelCrouching(const Model& model) const
{
    // A model without a controller counts as not crouching.
    return model.controller && model.controller->isCrouch();
}

} // namespace kv
