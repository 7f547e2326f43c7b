/*
 * Reads the lights that travel with a model and registers them as light data entries. read wraps a
 * loaded KvLight in a SceneModelLight, and registerEntry later offers that light to the manager
 * given to setLightData. That one pointer is shared by all model lights and is not owned here, so
 * the manager must outlive its use or be replaced with null first.
 */
#include "scene/light/SceneModelLight.h"

#include "core/log/Logger.h"
#include "core/resource/ResourceEntry.h"
#include "core/resource/ResourceKinds.h"
#include "core/resource/ResourceSlot.h"
#include "scene/kinds/LightDataManager.h"

namespace kv {

int32_t SceneModelLight::read(DataStream& stream, std::unique_ptr<ModelLight>& out)
{
    out.reset();
    std::unique_ptr<KvLight> light;
    const int32_t result = KvLight::load(stream, light);
    if (result < 0 || !light)
        return result < 0 ? result : -1;
    out = std::make_unique<SceneModelLight>(std::move(light));
    return result;
}

namespace {

LightDataManager* modelLightData = nullptr;

void reportLightEntry(const char* entryName, const char* message)
{
    logger().resourceError("%s[%s]: %s", resourceType(RESOURCE_LIGHT).title, entryName, message);
}

} // namespace

void SceneModelLight::setLightData(LightDataManager* manager)
{
    modelLightData = manager;
}

LightDataManager* SceneModelLight::lightData()
{
    return modelLightData;
}

bool SceneModelLight::registerEntry(const char* entryName, const ModelLight& light)
{
    // Without a manager there is nothing to register, and that counts as success.
    if (!modelLightData)
        return true;
    ResourceEntry* entry = modelLightData->findOrCreate(entryName, true);
    // An entry that already has a light keeps it, and the model's own is not offered.
    if (entry && !LightDataManager::lightOf(*entry)) {
        if (entry->slot().has(SLOT_ALLOCATED))
            reportLightEntry(entryName, "Already allocated. Try to allocate twice");
        if (const auto* stored = dynamic_cast<const SceneModelLight*>(&light))
            (void)modelLightData->adoptLight(entryName, stored->light());
    }
    // The entry is looked at again because adoption may have failed or the cast may not have
    // matched; holding a light is what decides success.
    if (entry && LightDataManager::lightOf(*entry))
        return true;
    reportLightEntry(entryName, "Load failed");
    return false;
}

} // namespace kv
