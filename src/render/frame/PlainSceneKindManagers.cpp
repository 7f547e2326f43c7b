/*
 * Builds the managers RenderCore asks for while making its members, all over one raw data type.
 * Lights, sprites and scenes share a class and differ only in the kind passed in; models need
 * their own because progress stages are template arguments. Particles and rain maps come back as a
 * SceneKindDataManager, an owner plus a data pointer. No state is kept here, so each call makes a
 * new manager.
 */
#include "render/frame/PlainSceneKindManagers.h"

#include "core/resource/KvResourceManager.h"
#include "core/resource/RawResourceData.h"
#include "core/resource/ResourceDataManager.h"
#include "core/resource/ResourceKinds.h"

namespace kv {

namespace {

class PlainKindData final : public RawResourceData<PlainKindData> {};

class PlainKindManager final : public KvResourceManager<PlainKindData, NO_PROGRESS_STAGE, NO_PROGRESS_STAGE> {
public:
    // The base takes a resource type, so the kind is converted first; PlainKindDataManager hands
    // its kind on unconverted.
    PlainKindManager(ResourceContext& context, ResourceKind kind) : KvResourceManager(context, resourceType(kind)) {}
};

// Models keep their manager's progress stages.
class PlainModelManager final : public KvResourceManager<PlainKindData, MODEL_RELEASE_STAGE, MODEL_ALLOCATE_STAGE> {
public:
    explicit PlainModelManager(ResourceContext& context) : KvResourceManager(context, resourceType(RESOURCE_MODEL)) {}
};

class PlainKindDataManager final
    : public ResourceDataManager<PlainKindData, NO_PROGRESS_STAGE, NO_PROGRESS_STAGE> {
public:
    PlainKindDataManager(ResourceContext& context, ResourceKind kind, DataManagerKind dataKind)
        : ResourceDataManager(context, kind, dataKind)
    {
    }
};

} // namespace

std::unique_ptr<ResourceManagerCore> PlainSceneKindManagers::makeLights(ResourceContext& resources)
{
    return std::make_unique<PlainKindManager>(resources, RESOURCE_LIGHT);
}

std::unique_ptr<ResourceManagerCore> PlainSceneKindManagers::makeModels(ResourceContext& resources)
{
    return std::make_unique<PlainModelManager>(resources);
}

std::unique_ptr<ResourceManagerCore> PlainSceneKindManagers::makeSprites(ResourceContext& resources)
{
    return std::make_unique<PlainKindManager>(resources, RESOURCE_SPRITE);
}

SceneKindDataManager PlainSceneKindManagers::makeParticles(ResourceContext& resources)
{
    // RenderCore moves the entries into its own member and keeps the data pointer bare, clearing
    // it before the manager is destroyed.
    return SceneKindDataManager::own(std::make_unique<PlainKindDataManager>(resources, RESOURCE_PARTICLE, DATA_PARTICLES));
}

std::unique_ptr<ResourceManagerCore> PlainSceneKindManagers::makeScenes(ResourceContext& resources)
{
    return std::make_unique<PlainKindManager>(resources, RESOURCE_SCENE);
}

SceneKindDataManager PlainSceneKindManagers::makeRainMaps(ResourceContext& resources)
{
    // RenderSharedObjects receives the entries by move and the data by reference; moving the owner
    // leaves the heap object in place, so that reference stays valid.
    return SceneKindDataManager::own(std::make_unique<PlainKindDataManager>(resources, RESOURCE_RAIN_MAP, DATA_RAIN_MAPS));
}

} // namespace kv
