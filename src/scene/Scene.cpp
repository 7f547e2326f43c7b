#include "scene/Scene.h"

#include "core/debug/StandInTrace.h"
#include "core/log/Logger.h"
#include "core/time/CurrentTime.h"
#include "core/timer/TimerCore.h"
#include "model/Model.h"
#include "scene/Light.h"
#include "scene/ObjectRepository.h"
#include "scene/Particle.h"
#include "scene/SceneShadowWorld.h"
#include "scene/SceneHost.h"
#include "scene/SceneModelHost.h"
#include "scene/SceneParticleHost.h"
#include "scene/SceneSpriteHost.h"
#include "scene/Sprite.h"
#include "scene/waypoint/WaypointDataManager.h"
#include "scene/waypoint/WaypointDataInstance.h"
#include "ui/SceneActionDataManager.h"
#include "render/frame/RenderCore.h"
#include "render/pass/batch/RenderSharedObjects.h"
#include "render/pass/shadow/SceneShadows.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kv {

namespace {

constexpr double TWO_PI = 6.283185307179586;
// The default camera: three units before the origin, looking towards it
// along +z (minus its third axis), upright.
constexpr PoseMatrix DEFAULT_CAMERA_POSE{
    Matrix3{{Vector3{-1.0f, 0.0f, 0.0f}, Vector3{0.0f, 1.0f, 0.0f}, Vector3{0.0f, 0.0f, -1.0f}}},
    Vector3{0.0f, 0.0f, -3.0f}};
// The cube leans towards the camera so three of its faces show.
constexpr float CUBE_TILT = -0.5f;

// The shadow settings of a scene without a renderer.
const ShadowSettings& defaultShadows()
{
    static const ShadowSettings settings;
    return settings;
}

} // namespace

Scene::Scene(std::string name, RenderCore* render, SceneHost* host, ObjectRepository* objects)
    : GameObject(std::move(name)), render_(render), host_(host), repository_(objects),
      shadowWorld_(std::make_unique<SceneShadowWorld>(*this, objects, render)),
      shadows_(std::make_unique<SceneShadows>(*shadowWorld_, render ? render->shadowSettings() : defaultShadows())),
      timers_(std::make_unique<TimerCore>())
{
    if (host_)
        timers_->setCaller(host_->timerHandlers());
    // The waypoint set of the scene's name, its entry made when new.
    if (WaypointDataManager* sets = host_ ? host_->waypointSets() : nullptr)
        if (ResourceEntry* entry = sets->findOrCreate(GameObject::name(), false))
            waypointSet_ = sets->createReference(*entry, 0);
    // The screen actions of the scene's name, their entry made when new.
    SceneActionDataManager* const screenActions = host_ ? host_->screenActionData() : nullptr;
    ResourceEntry* const screens = screenActions ? screenActions->findOrCreate(GameObject::name(), false) : nullptr;
    actions_ = screenActions ? screenActions->createInstance(screens, GameObject::name())
                             : std::make_unique<SceneActionInstance>(nullptr, GameObject::name());
}

void Scene::makeDefaultCamera()
{
    for (const auto& camera : cameras_)
        if (camera->name() == DEFAULT_CAMERA)
            return;
    const CurrentTime now;
    auto camera = std::make_unique<CameraCore>(&cameraHost_, DEFAULT_CAMERA, now);
    camera->setPose(DEFAULT_CAMERA_POSE, now);
    cameras_.push_back(std::move(camera));
    currentCamera_ = static_cast<int32_t>(cameras_.size()) - 1;
}

bool Scene::initialize(const PoseMatrix& pose)
{
    pose_ = pose;
    if (!lightSets_.setDefaults())
        return logger().error("Can't initialize scene [%s]: light sets not initialized", GameObject::name().c_str());
    sceneFlags |= SCENE_LIGHTING_CHANGED;
    makeDefaultCamera();
    relight();
    // The scene data's objects; a scene whose data cannot be loaded (a debug
    // scene among them) has none.
    bool made = true;
    if (const KvSceneDataInstance* data = loadSceneData()) {
        made = createDataObjects(*data);
        // The poses' live objects; a set that cannot be had is reported by
        // the set and fails nothing.
        if (waypointSet_)
            (void)waypointSet_->allocate();
    }
    if (!made)
        return false;
    sceneFlags |= SCENE_LIGHTING_CHANGED;
    relight();
    sceneFlags |= SCENE_RENDER_UPDATE_PENDING;
    return true;
}

bool Scene::selectCamera(const std::string& name)
{
    for (size_t i = 0; i < cameras_.size(); ++i) {
        if (cameras_[i]->name() == name) {
            currentCamera_ = static_cast<int32_t>(i);
            return true;
        }
    }
    return logger().error("Can't find camera with name [%s] (scene [%s])", name.c_str(), GameObject::name().c_str());
}

float Scene::distanceToCamera(const Vector3& point) const
{
    // The scene's default camera, whichever camera is current.
    if (cameras_.empty())
        return 0.0f;
    const Vector3 d = cameras_.front()->pose().origin - point;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

PoseMatrix Scene::cubePose(float yaw)
{
    const float cy = std::cos(yaw);
    const float sy = std::sin(yaw);
    const float cp = std::cos(CUBE_TILT);
    const float sp = std::sin(CUBE_TILT);
    const Matrix3 around{{Vector3{cy, 0.0f, -sy}, Vector3{0.0f, 1.0f, 0.0f}, Vector3{sy, 0.0f, cy}}};
    const Matrix3 tilt{{Vector3{1.0f, 0.0f, 0.0f}, Vector3{0.0f, cp, sp}, Vector3{0.0f, -sp, cp}}};
    return PoseMatrix{around * tilt, Vector3{}};
}

void Scene::pushRenderModels()
{
    // Models register in the areas themselves, from creation to release.
    if (render_)
        pushDataRenderModels();
}

void Scene::popRenderModels()
{
    shadows_->freeAtlas();
}

const RenderCamera* Scene::currentCamera() const
{
    if (currentCamera_ < 0 || currentCamera_ >= static_cast<int32_t>(cameras_.size()))
        return nullptr;
    return &cameras_[static_cast<size_t>(currentCamera_)]->renderCamera();
}

void Scene::prepareCameraShot(const CurrentTime& time)
{
    CameraCore* camera = currentSceneCamera();
    if (!camera)
        return;
    camera->setZoom(0.0f);
    camera->setPose(camera->pose(), time);
    camera->updateNearBox();
    camera->updateVisibility();
}

bool Scene::showsScreen() const
{
    const CameraCore* camera = currentSceneCamera();
    return camera && camera->resolvedKind() == CK_SCREEN;
}

const CameraCore* Scene::currentSceneCamera() const
{
    if (currentCamera_ < 0 || currentCamera_ >= static_cast<int32_t>(cameras_.size()))
        return nullptr;
    return cameras_[static_cast<size_t>(currentCamera_)].get();
}

CameraCore* Scene::currentSceneCamera()
{
    if (currentCamera_ < 0 || currentCamera_ >= static_cast<int32_t>(cameras_.size()))
        return nullptr;
    return cameras_[static_cast<size_t>(currentCamera_)].get();
}

void Scene::updateCameras(const CurrentTime& time)
{
    CameraCore* camera = currentSceneCamera();
    if (!camera)
        return;
    // The camera announces the spot the models found in the last update and
    // empties it before their update offers their items again.
    camera->update(time);
}

bool Scene::actionItemPoint(GameObjectLink link, int32_t item, Vector3& point) const
{
    const Model* model = resolveAs<Model>(link, OBJECT_MODEL);
    return model && model->actionItemWorldPoint(item, point);
}

const Model* Scene::announcedActionModel(int32_t& item) const
{
    const CameraCore* camera = currentSceneCamera();
    if (!camera || camera->shownSpot() == 0)
        return nullptr;
    const uint32_t spot = camera->shownSpot();
    item = static_cast<int32_t>(spot >> 24);
    return resolveAs<Model>(GameObjectLink(spot & GameObjectLink::INDEX_MASK), OBJECT_MODEL);
}

int32_t Scene::pushedSpriteCount() const
{
    int32_t count = 0;
    for (int32_t i = 0; i < spriteCount(); ++i)
        if (const Sprite* sprite = spriteAt(i))
            count += sprite->pushed() ? 1 : 0;
    return count;
}

int32_t Scene::resolveMode(int32_t mode) const
{
    if (mode == LIGHT_MODE_OF_SKY)
        mode = sky_.timeOfDay;
    return mode >= 0 && mode <= 3 ? mode : -1;
}

bool Scene::setDefaultLightSet(const std::string& name, int32_t mode)
{
    flagByte |= FLAG_LIGHT_STATE_DIRTY;
    if (!lightSets_.setDefaultLightSet(mode, name))
        return logger().error("Can't set default scene lightset to [%s]: LightSet not found", name.c_str());
    return true;
}

bool Scene::setAreaLightSet(const std::string& waypoint, int32_t mode, const std::string& name)
{
    flagByte |= FLAG_LIGHT_STATE_DIRTY;
    // The area takes the trigger's placement and extents.
    IntersectionOBBox box = LightArea::nowhere();
    (void)SceneLightSets::triggerBox(*this, waypoint, box);
    if (!lightSets_.setAreaLightSet(waypoint, box, mode, name))
        return logger().error("Can't set area scene lightset to [%s]: LightSet not found", name.c_str());
    return true;
}

bool Scene::setCameraLightSet(const std::string& screen, int32_t mode, const std::string& name)
{
    flagByte |= FLAG_LIGHT_STATE_DIRTY;
    if (!lightSets_.setCameraLightSet(screen, mode, name))
        return logger().error("Can't set camera [%s] scene lightset to [%s]: LightSet not found", screen.c_str(),
            name.c_str());
    return true;
}

LightSet* Scene::modelLightSet(const Vector3& point, int32_t mode) const
{
    // In the 2D camera mode the selected screen's name picks the camera area.
    const bool onScreen = host_ && host_->worldCameraMode() == CAMERA_MODE_2D && actions_->selectedScreen()[0];
    const std::string screen = onScreen ? actions_->selectedScreen() : std::string();
    return lightSets_.modelLightSet(point, mode, onScreen ? &screen : nullptr);
}

std::string Scene::lightSet(int32_t mode) const
{
    const int32_t slot = resolveMode(mode);
    return slot < 0 ? std::string() : lightSets_.slot(slot).name;
}

std::string Scene::areaLightSet(const std::string& area, int32_t mode) const
{
    const int32_t slot = resolveMode(mode);
    const LightArea* found = lightSets_.findArea(area);
    return found && slot >= 0 ? found->slots[static_cast<size_t>(slot)].name : std::string();
}

void Scene::setSkyVisible(bool visible)
{
    sky_.setVisible(visible, render_ ? &render_->sharedObjects().skyDome() : nullptr);
}

void Scene::recreateRandomNpcs(bool includeVisible, bool all)
{
    if (waypointSet_)
        WaypointDataInstance::recreateRandomNpcs(*waypointSet_, includeVisible, all);
}

void Scene::setMainCharacter(Model* model)
{
    Model* previous = mainCharacter();
    if (previous && previous != model)
        previous->setMainCharacter(false);
    mainCharacter_ = GameObjectLink::fromObject(model);
}

Model* Scene::mainCharacter() const
{
    return resolveAs<Model>(mainCharacter_, OBJECT_MODEL);
}

void Scene::renderUpdate(const CurrentTime& time)
{
    (void)renderUpdate(time, 0);
}

void Scene::updateRenderModels(const CurrentTime& time)
{
    const double turn = std::fmod(time.game.time, CUBE_TURN_SECONDS) / CUBE_TURN_SECONDS;
    // A cube of a model file turns with the game clock; it shows and hides
    // as any model does.
    Model* cube = findModel(CUBE_MODEL);
    if (cube && cube->dataName == CUBE_MODEL && cube->resourceEntry())
        (void)cube->setPose(cubePose(static_cast<float>(turn * TWO_PI)));
    // Each model judges what the camera sees of it after its render update,
    // before the draw lists are built; a model hidden or disabled in this
    // frame is therefore not drawn in it. A model in an area the camera does
    // not see (behind a closed portal, or out of view) is not drawn either;
    // without areas every model is seen.
    // While the world stands (a still frame) the models keep last frame's
    // judgement, as they keep their view evaluation.
    const bool runs = worldRuns();
    for (int32_t i = 0; i < modelCount(); ++i) {
        Model* model = modelAt(i);
        if (!model)
            continue;
        // The preparation also sorts a model that moved into its areas again.
        // A model in its resource's render context is prepared there, once,
        // when the context is asked whether it changed.
        if (runs && !model->inRenderContext())
            (void)model->prepareRender();
    }
}

} // namespace kv
