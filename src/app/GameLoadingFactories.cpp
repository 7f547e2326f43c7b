// The loading factories: while the object repository reads a saved game,
// the game core makes each object of its recorded kind, name, subtype and
// owning scene. Each finds or makes the kind's data entry by name (a
// missing resource is reported) and makes the object from it for its scene;
// until the subsystems exist, the objects but scenes, models, particle
// effects, sprites and sounds are stand-ins. Sounds are loaded by the sound
// commands (GameSoundCommands.cpp).
#include "app/GameCore.h"

#include "app/LoadingStandIns.h"
#include "core/log/Logger.h"
#include "core/resource/ResourceManagerCore.h"
#include "core/resource/kinds/DialogDataManager.h"
#include "core/resource/kinds/LightDataManager.h"
#include "core/resource/kinds/ModelDataManager.h"
#include "core/resource/kinds/ParticleDataManager.h"
#include "core/resource/kinds/PathGridDataManager.h"
#include "core/resource/kinds/SceneDataManager.h"
#include "core/resource/kinds/SpriteDataManager.h"
#include "render/frame/RenderCore.h"
#include "model/Model.h"
#include "scene/Light.h"
#include "scene/ObjectRepository.h"
#include "scene/Particle.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "sound/Sound.h"

namespace kv {

LoadingStandIns& GameCore::loadingStandIns()
{
    return *loadingStandIns_;
}

ResourceManagerCore* GameCore::loadingDataManager(int32_t kind)
{
    switch (kind) {
    case OBJECT_PARTICLE: return &render_->particles();
    case OBJECT_MODEL: return &render_->models();
    case OBJECT_SCENE: return &render_->scenes();
    case OBJECT_LIGHT: return &render_->lights();
    case OBJECT_DIALOG: return dialogs_.get();
    case OBJECT_SPRITE: return &render_->sprites();
    case OBJECT_GRID: return pathGrids_.get();
    default: return nullptr; // physics models: the physics core has no data yet
    }
}

GameObject* GameCore::placeLoaded(std::unique_ptr<GameObject> object, int32_t link)
{
    GameObject* placed = object.get();
    return placed && objects_->adopt(object, link) == link ? placed : nullptr;
}

GameObject* GameCore::createForLoading(int32_t kind, const std::string& name, int32_t subtype, int32_t sceneIndex,
    int32_t link)
{
    switch (kind) {
    case OBJECT_SCENE: return placeLoaded(loadScene(name), link);
    case OBJECT_MODEL: return loadModel(name, sceneIndex, link);
    case OBJECT_PHYSICS_MODEL: return placeLoaded(loadPhysicsModel(name, sceneIndex), link);
    case OBJECT_TRIGGER: return placeLoaded(loadTrigger(name, subtype, sceneIndex), link);
    case OBJECT_PHYSICS_TRIGGER: return placeLoaded(loadPhysicsTrigger(name, sceneIndex), link);
    case OBJECT_SOUND: return loadSound(name, subtype, sceneIndex, link);
    case OBJECT_PARTICLE:
    case OBJECT_LIGHT:
    case OBJECT_DIALOG:
    case OBJECT_SPRITE:
    case OBJECT_GRID: return loadSceneChild(kind, name, sceneIndex, link);
    default:
        logger().systemError(" Invalid game object type. Load stream corrupted");
        return nullptr;
    }
}

GameObject* GameCore::loadModel(const std::string& name, int32_t sceneIndex, int32_t link)
{
    if (sceneIndex == 0 || !objects_->object(sceneIndex)) {
        logger().error("Can't find parent scene for model [%s]", name.c_str());
        return nullptr;
    }
    (void)render_->models().findOrCreate(name, true);
    Scene* scene = objects_->scene(sceneIndex);
    Model* model = scene && loadingStandIns_->allow(OBJECT_MODEL, name, 0, sceneIndex)
        ? scene->createModel(name, PoseMatrix::identity(), link)
        : nullptr;
    if (!model)
        logger().error("Can't create model [%s] for loading", name.c_str());
    return model;
}

GameObject* GameCore::loadSceneChild(int32_t kind, const std::string& name, int32_t sceneIndex, int32_t link)
{
    // The kinds' names in the messages are those of the log ("particle", ...).
    const char* kindName = gameObjectTypeName(kind);
    if (sceneIndex == 0 || !objects_->object(sceneIndex)) {
        logger().error("Can't find parent scene for %s [%s]", kindName, name.c_str());
        return nullptr;
    }
    (void)loadingDataManager(kind)->findOrCreate(name, true);
    GameObject* placed = nullptr;
    Scene* scene = objects_->scene(sceneIndex);
    // Particle effects, sprites and lights live in their scene; the other
    // kinds are stand-ins of the repository's.
    if (kind == OBJECT_PARTICLE || kind == OBJECT_SPRITE || kind == OBJECT_LIGHT) {
        if (scene && loadingStandIns_->allow(kind, name, 0, sceneIndex)) {
            if (kind == OBJECT_PARTICLE)
                placed = scene->createParticle(name, name, PoseMatrix::identity(), link);
            else if (kind == OBJECT_LIGHT)
                placed = scene->createLight(name, link);
            else
                placed = scene->createSprite(name, link);
        }
    } else {
        placed = placeLoaded(loadingStandIns_->create(kind, name, 0, sceneIndex), link);
    }
    if (!placed)
        logger().error("Can't create %s [%s] for loading", kindName, name.c_str());
    return placed;
}

std::unique_ptr<GameObject> GameCore::loadScene(const std::string& name)
{
    (void)render_->scenes().findOrCreate(name, true);
    if (loadingStandIns_->refuses(OBJECT_SCENE)) {
        logger().error("Can't create scene [%s] for loading", name.c_str());
        return nullptr;
    }
    return objects_->makeScene(name);
}

std::unique_ptr<GameObject> GameCore::loadPhysicsModel(const std::string& name, int32_t sceneIndex)
{
    std::unique_ptr<GameObject> object = loadingStandIns_->create(OBJECT_PHYSICS_MODEL, name, 0, sceneIndex);
    if (!object)
        logger().error("Can't create physics model [%s] for loading", name.c_str());
    return object;
}

std::unique_ptr<GameObject> GameCore::loadTrigger(const std::string& name, int32_t subtype, int32_t sceneIndex)
{
    if (sceneIndex == 0 || !objects_->object(sceneIndex)) {
        logger().systemError("Can't find parent scene for trigger [%s] for loading", name.c_str());
        return nullptr;
    }
    // Only static triggers are saved.
    if (subtype != 0) {
        logger().systemError("Invalid trigger type [%s] for loading", name.c_str());
        return nullptr;
    }
    return loadingStandIns_->create(OBJECT_TRIGGER, name, subtype, sceneIndex);
}

std::unique_ptr<GameObject> GameCore::loadPhysicsTrigger(const std::string& name, int32_t sceneIndex)
{
    std::unique_ptr<GameObject> object = loadingStandIns_->create(OBJECT_PHYSICS_TRIGGER, name, 0, sceneIndex);
    if (!object)
        logger().error("Can't create physics trigger [%s] for loading", name.c_str());
    return object;
}

} // namespace kv
