/*
 * Builds the scene side's data managers, handing ownership to the caller and keeping a plain
 * pointer to each for the typed getters. Calling a make method again redirects its pointer to the
 * newest manager.
 */
#include "scene/kinds/SceneKindFactory.h"

#include "model/data/ModelDataManager.h"
#include "scene/kinds/LightDataManager.h"
#include "scene/kinds/ParticleDataManager.h"
#include "scene/kinds/RainMapDataManager.h"
#include "scene/kinds/SceneDataManager.h"
#include "scene/kinds/SpriteDataManager.h"

namespace kv {

namespace {

// The manager's class is deduced from the pointer member passed in, so the member alone decides
// what is built. The pointer is taken before ownership leaves in the return value.
template <typename Manager>
std::unique_ptr<Manager> makeKept(ResourceContext& resources, Manager*& kept)
{
    auto made = std::make_unique<Manager>(resources);
    kept = made.get();
    return made;
}

} // namespace

std::unique_ptr<ResourceManagerCore> SceneKindFactory::makeLights(ResourceContext& resources)
{
    return makeKept(resources, lights_);
}

std::unique_ptr<ResourceManagerCore> SceneKindFactory::makeModels(ResourceContext& resources)
{
    return makeKept(resources, models_);
}

std::unique_ptr<ResourceManagerCore> SceneKindFactory::makeSprites(ResourceContext& resources)
{
    return makeKept(resources, sprites_);
}

// Particles, like rain maps, go out wrapped in a SceneKindDataManager that takes the ownership.
SceneKindDataManager SceneKindFactory::makeParticles(ResourceContext& resources)
{
    return SceneKindDataManager::own(makeKept(resources, particles_));
}

std::unique_ptr<ResourceManagerCore> SceneKindFactory::makeScenes(ResourceContext& resources)
{
    return makeKept(resources, scenes_);
}

SceneKindDataManager SceneKindFactory::makeRainMaps(ResourceContext& resources)
{
    return SceneKindDataManager::own(makeKept(resources, rainMaps_));
}

} // namespace kv
