// The loading factories: while the object repository reads a saved game,
// the game core makes each object of its recorded kind, name, subtype and
// owning scene. Each finds or makes the kind's data entry by name (a
// missing resource is reported) and makes the object from it for its scene;
// until the subsystems exist, the objects but scenes are stand-ins.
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
#include "render/RenderCore.h"
#include "scene/ObjectRepository.h"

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

std::unique_ptr<GameObject> GameCore::createForLoading(int32_t kind, const std::string& name, int32_t subtype,
    int32_t sceneIndex)
{
    switch (kind) {
    case OBJECT_SCENE: return loadScene(name);
    case OBJECT_PHYSICS_MODEL: return loadPhysicsModel(name, sceneIndex);
    case OBJECT_TRIGGER: return loadTrigger(name, subtype, sceneIndex);
    case OBJECT_PHYSICS_TRIGGER: return loadPhysicsTrigger(name, sceneIndex);
    case OBJECT_SOUND: return loadSound(name, subtype, sceneIndex);
    case OBJECT_PARTICLE:
    case OBJECT_MODEL:
    case OBJECT_LIGHT:
    case OBJECT_DIALOG:
    case OBJECT_SPRITE:
    case OBJECT_GRID: return loadSceneChild(kind, name, sceneIndex);
    default:
        logger().systemError(" Invalid game object type. Load stream corrupted");
        return nullptr;
    }
}

std::unique_ptr<GameObject> GameCore::loadSceneChild(int32_t kind, const std::string& name, int32_t sceneIndex)
{
    // The kinds' names in the messages are those of the log ("particle", ...).
    const char* kindName = gameObjectTypeName(kind);
    if (sceneIndex == 0 || !objects_->object(sceneIndex)) {
        logger().error("Can't find parent scene for %s [%s]", kindName, name.c_str());
        return nullptr;
    }
    (void)loadingDataManager(kind)->findOrCreate(name, true);
    std::unique_ptr<GameObject> object = loadingStandIns_->create(kind, name, 0, sceneIndex);
    if (!object)
        logger().error("Can't create %s [%s] for loading", kindName, name.c_str());
    return object;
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
