#include "app/GameLoadingFactories.h"

#include "app/GameSceneSounds.h"
#include "app/LoadingStandIns.h"
#include "character/PhysicsModel.h"
#include "character/PhysicsModelDataManager.h"
#include "character/PhysicsModelResourceEntry.h"
#include "character/PhysicsTrigger.h"
#include "core/log/Logger.h"
#include "core/resource/ResourceManagerCore.h"
#include "story/DialogDataManager.h"
#include "character/PathGridDataManager.h"
#include "character/PathObject.h"
#include "render/frame/RenderCore.h"
#include "model/Model.h"
#include "scene/Light.h"
#include "scene/ObjectRepository.h"
#include "scene/Particle.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "scene/trigger/TriggerStatic.h"
#include "story/Dialog.h"

namespace kv {

ResourceManagerCore* GameLoadingFactories::loadingDataManager(int32_t kind)
{
    switch (kind) {
    case OBJECT_PARTICLE: return &cores_.render.particles();
    case OBJECT_MODEL: return &cores_.render.models();
    case OBJECT_SCENE: return &cores_.render.scenes();
    case OBJECT_LIGHT: return &cores_.render.lights();
    case OBJECT_DIALOG: return &cores_.dialogs;
    case OBJECT_SPRITE: return &cores_.render.sprites();
    case OBJECT_GRID: return &cores_.pathGrids;
    case OBJECT_PHYSICS_MODEL: return &cores_.physicsModels;
    default: return nullptr;
    }
}

GameObject* GameLoadingFactories::placeLoaded(std::unique_ptr<GameObject> object, int32_t link)
{
    GameObject* placed = object.get();
    return placed && cores_.objects.allocate(object, link) == link ? placed : nullptr;
}

GameObject* GameLoadingFactories::createForLoading(int32_t kind, const std::string& name, int32_t subtype, int32_t sceneIndex,
    int32_t link)
{
    switch (kind) {
    case OBJECT_SCENE: return placeLoaded(loadScene(name), link);
    case OBJECT_MODEL: return loadModel(name, sceneIndex, link);
    case OBJECT_PHYSICS_MODEL: return placeLoaded(loadPhysicsModel(name, sceneIndex), link);
    case OBJECT_TRIGGER: return placeLoaded(loadTrigger(name, subtype, sceneIndex), link);
    case OBJECT_PHYSICS_TRIGGER: return placeLoaded(loadPhysicsTrigger(name, sceneIndex), link);
    case OBJECT_SOUND: return placeLoaded(loadSound(name, subtype), link);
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

GameObject* GameLoadingFactories::loadModel(const std::string& name, int32_t sceneIndex, int32_t link)
{
    if (sceneIndex == 0 || !cores_.objects.object(sceneIndex)) {
        logger().error("Can't find parent scene for model [%s]", name.c_str());
        return nullptr;
    }
    (void)cores_.render.models().findOrCreate(name, true);
    Scene* scene = cores_.objects.scene(sceneIndex);
    Model* model = scene && cores_.standIns.allow(OBJECT_MODEL, name, 0, sceneIndex)
        // The saved name is the model's data; the record brings the instance
        // name, and with it the elements, lights and particles stay as saved.
        ? scene->restoreModel(name, link)
        : nullptr;
    if (!model)
        logger().error("Can't create model [%s] for loading", name.c_str());
    return model;
}

GameObject* GameLoadingFactories::loadSceneChild(int32_t kind, const std::string& name, int32_t sceneIndex, int32_t link)
{
    // The kinds' names in the messages are those of the log ("particle", ...).
    const char* kindName = gameObjectTypeName(kind);
    if (sceneIndex == 0 || !cores_.objects.object(sceneIndex)) {
        logger().error("Can't find parent scene for %s [%s]", kindName, name.c_str());
        return nullptr;
    }
    (void)loadingDataManager(kind)->findOrCreate(name, true);
    GameObject* placed = nullptr;
    Scene* scene = cores_.objects.scene(sceneIndex);
    // Particle effects, sprites and lights live in their scene, dialogs are
    // the story's; the other kinds are stand-ins of the repository's.
    if (kind == OBJECT_PARTICLE || kind == OBJECT_SPRITE || kind == OBJECT_LIGHT) {
        if (scene && cores_.standIns.allow(kind, name, 0, sceneIndex)) {
            // A particle's own name comes with its record: several saved
            // particles may show the same effect.
            if (kind == OBJECT_PARTICLE)
                placed = scene->createParticle(name, nullptr, 1.0f, PoseMatrix::identity(), link);
            else if (kind == OBJECT_LIGHT)
                placed = scene->addLight(name, name, nullptr, false, link);
            else
                placed = scene->createSprite(name, name, PoseMatrix::identity(), link);
        }
    } else if (kind == OBJECT_DIALOG) {
        // A saved dialog is named by its dialog data and comes back without
        // its label; its record brings the rest.
        ResourceEntry* entry = cores_.dialogs.findOrCreate(name, true);
        DialogHost* host = cores_.dialogs.dialogHost();
        if (entry && host && cores_.standIns.allow(kind, name, 0, sceneIndex))
            placed = placeLoaded(KvDialogData::createObject(*entry, *host, sceneIndex, nullptr), link);
    } else if (kind == OBJECT_GRID) {
        // A path object of the scene's grid; its own name comes with its
        // record.
        if (cores_.standIns.allow(kind, name, 0, sceneIndex))
            placed = placeLoaded(createPathObject(true, cores_.pathGrids.findOrCreate(name, true), sceneIndex, name),
                link);
    } else {
        placed = placeLoaded(cores_.standIns.create(kind, name, 0, sceneIndex), link);
    }
    if (!placed)
        logger().error("Can't create %s [%s] for loading", kindName, name.c_str());
    return placed;
}

std::unique_ptr<GameObject> GameLoadingFactories::loadScene(const std::string& name)
{
    (void)cores_.render.scenes().findOrCreate(name, true);
    if (cores_.standIns.refuses(OBJECT_SCENE)) {
        logger().error("Can't create scene [%s] for loading", name.c_str());
        return nullptr;
    }
    return cores_.objects.makeScene(name);
}

std::unique_ptr<GameObject> GameLoadingFactories::loadPhysicsModel(const std::string& name, int32_t sceneIndex)
{
    // Made of its description, which must be there; its record brings the
    // links, the actors and the joints.
    std::unique_ptr<GameObject> object;
    ResourceEntry* entry = cores_.physicsModels.findOrCreate(name, true);
    if (entry && !entry->slot().has(SLOT_UNAVAILABLE) &&
        cores_.standIns.allow(OBJECT_PHYSICS_MODEL, name, 0, sceneIndex))
        object = std::make_unique<PhysicsModel>(name, std::make_unique<PhysicsModelResourceEntry>(cores_.physicsModels, name));
    if (!object)
        logger().error("Can't create physics model [%s] for loading", name.c_str());
    return object;
}

std::unique_ptr<GameObject> GameLoadingFactories::loadTrigger(const std::string& name, int32_t subtype, int32_t sceneIndex)
{
    if (sceneIndex == 0 || !cores_.objects.object(sceneIndex)) {
        logger().systemError("Can't find parent scene for trigger [%s] for loading", name.c_str());
        return nullptr;
    }
    // Only static triggers are saved.
    if (subtype != 0) {
        logger().systemError("Invalid trigger type [%s] for loading", name.c_str());
        return nullptr;
    }
    // The body read next gives it its trigger name; the object keeps its
    // saved name, so that saving again writes the same record.
    return TriggerStatic::create(cores_.objects.scene(sceneIndex), name);
}

std::unique_ptr<GameObject> GameLoadingFactories::loadPhysicsTrigger(const std::string& name, int32_t sceneIndex)
{
    // Not pushed, both links empty until its record is read.
    std::unique_ptr<GameObject> object;
    if (cores_.standIns.allow(OBJECT_PHYSICS_TRIGGER, name, 0, sceneIndex))
        object = std::make_unique<PhysicsTrigger>(name);
    if (!object)
        logger().error("Can't create physics trigger [%s] for loading", name.c_str());
    return object;
}

std::unique_ptr<GameObject> GameLoadingFactories::loadSound(const std::string& name, int32_t subtype)
{
    // A sound names no scene: its scene's record lists it.
    return cores_.sceneSounds.loadSound(subtype, name);
}

} // namespace kv
