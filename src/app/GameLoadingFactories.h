// The loading factories: while the object repository reads a saved game,
// they make each object of its recorded kind, name, subtype and owning
// scene. Each finds or makes the kind's data entry by name (a missing
// resource is reported) and makes the object from it for its scene; until
// the subsystems exist, the objects but scenes, models, particle effects,
// sprites and sounds are stand-ins.
#pragma once

#include "core/object/GameObject.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kv {

class DialogDataManager;
class GameSceneSounds;
class LoadingStandIns;
class ObjectRepository;
class PathGridDataManager;
class PhysicsModelDataManager;
class RenderCore;
class ResourceManagerCore;

struct GameLoadingCores {
    ObjectRepository& objects;
    RenderCore& render;
    DialogDataManager& dialogs;
    PathGridDataManager& pathGrids;
    GameSceneSounds& sceneSounds;
    // The physics core's descriptions, which loaded physics models are made of.
    PhysicsModelDataManager& physicsModels;
    // What the factories make until the subsystems' objects exist.
    LoadingStandIns& standIns;
};

class GameLoadingFactories final : public GameObjectFactory {
public:
    explicit GameLoadingFactories(const GameLoadingCores& cores) : cores_(cores) {}

    GameObject* createForLoading(int32_t kind, const std::string& name, int32_t subtype, int32_t sceneIndex,
        int32_t link) override;

    // One factory per object kind; null (logged) when the object cannot be made.
    std::unique_ptr<GameObject> loadScene(const std::string& name);
    // A model is made in its scene, under its saved link.
    GameObject* loadModel(const std::string& name, int32_t sceneIndex, int32_t link);
    std::unique_ptr<GameObject> loadPhysicsModel(const std::string& name, int32_t sceneIndex);
    std::unique_ptr<GameObject> loadTrigger(const std::string& name, int32_t subtype, int32_t sceneIndex);
    std::unique_ptr<GameObject> loadPhysicsTrigger(const std::string& name, int32_t sceneIndex);
    // A scene sound of channel `subtype` made from its resource `name` (a
    // dummy when it cannot play), in no list: its scene's record holds its
    // link.
    std::unique_ptr<GameObject> loadSound(const std::string& name, int32_t subtype);
    // Particles, lights, dialogs, sprites and grids, for their scene, under
    // their saved link.
    GameObject* loadSceneChild(int32_t kind, const std::string& name, int32_t sceneIndex, int32_t link);

private:
    // The object registered under `link`; null when there is none.
    GameObject* placeLoaded(std::unique_ptr<GameObject> object, int32_t link);
    // The data manager of a kind's loading factory.
    ResourceManagerCore* loadingDataManager(int32_t kind);

    GameLoadingCores cores_;
};

} // namespace kv
