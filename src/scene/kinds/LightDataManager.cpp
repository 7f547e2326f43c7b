/*
 * Keeps lights as resource entries filled from memory: adoptLight gives an entry its own clone
 * once, lightOf reads it back, and the manager registers itself with SceneModelLight on
 * construction.
 */
#include "scene/kinds/LightDataManager.h"

#include "scene/light/SceneModelLight.h"

namespace kv {

int32_t KvLightData::create(DataStream& stream, std::unique_ptr<KvLightData>& out)
{
    std::unique_ptr<KvLight> light;
    const int32_t result = KvLight::load(stream, light);
    if (result >= 0 && light)
        out = std::make_unique<KvLightData>(std::move(light));
    // A load that reports success but yields no light becomes -1, so a non-negative result means
    // `out` was set.
    return result < 0 ? result : (light ? result : -1);
}

LightDataManager::LightDataManager(ResourceContext& context) : KvResourceManager(context, resourceType(RESOURCE_LIGHT))
{
    SceneModelLight::setLightData(this);
}

LightDataManager::~LightDataManager()
{
    // A manager made later may have taken over the registration; clearing it then would cut off
    // the live one.
    if (SceneModelLight::lightData() == this)
        SceneModelLight::setLightData(nullptr);
}

ResourceEntry* LightDataManager::adoptLight(const char* name, const KvLight& stored)
{
    ResourceEntry* entry = findOrCreate(name, true);
    if (entry && !lightOf(*entry))
        entry->slot().setData(std::make_unique<KvLightData>(stored.clone()));
    return entry;
}

KvLight* LightDataManager::lightOf(ResourceEntry& entry)
{
    KvLightData* data = dataOf(entry);
    return data ? data->light() : nullptr;
}

} // namespace kv
