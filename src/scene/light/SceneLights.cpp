/*
 * Reads and writes a scene's light records and turns them into light data entries. Once installed,
 * SceneLights::read builds a block of lights that the scene data then holds; sceneLightsOf gets it
 * back as this type, and makeResources offers each light to the manager under its scene-qualified
 * name. Reading is all or nothing, whereas making entries carries on past a failure.
 */
#include "scene/light/SceneLights.h"

#include "core/log/Logger.h"
#include "core/resource/ResourceEntry.h"
#include "core/resource/ResourceKinds.h"
#include "core/resource/kinds/KvSceneDataInstance.h"
#include "scene/kinds/LightDataManager.h"

namespace kv {

int32_t SceneLights::write(DataStream& stream) const
{
    int32_t total = 0;
    for (const std::unique_ptr<KvLight>& light : lights) {
        const int32_t written = KvLight::save(stream, *light);
        // Records already written stay in the stream; the caller gets the error instead of a byte
        // total.
        if (written < 0)
            return written;
        total += written;
    }
    return total;
}

int32_t SceneLights::read(DataStream& stream, int32_t count, std::unique_ptr<SceneLightBlock>& out)
{
    out.reset();
    auto block = std::make_unique<SceneLights>();
    // The caller has checked the count against the bytes left.
    block->lights.reserve(static_cast<size_t>(count));
    int32_t total = 0;
    for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<KvLight> light;
        const int32_t read = KvLight::load(stream, light);
        // load can hand back a light together with a negative result, so the result is tested as
        // well as the pointer. Returning here drops the block with the lights read so far, and out
        // stays null.
        if (read < 0 || !light) {
            logger().error("Can't read scene light record %d of %d", i, count);
            return read < 0 ? read : -1;
        }
        block->lights.push_back(std::move(light));
        total += read;
    }
    out = std::move(block);
    return total;
}

bool SceneLights::makeResources(std::string_view resourceName, LightDataManager* manager)
{
    if (made_)
        return madeAll_;
    // Set before the loop, so a failed attempt counts as the one use too. With a null manager each
    // record is reported as failed.
    made_ = true;
    for (size_t i = 0; i < lights.size(); ++i) {
        const KvLight& stored = *lights[i];
        const std::string name = sceneLightName(resourceName, stored.id);
        // An entry that already holds a light keeps it; the record is then
        // not used.
        ResourceEntry* entry = manager ? manager->adoptLight(name.c_str(), stored) : nullptr;
        if (entry && LightDataManager::lightOf(*entry))
            continue;
        logger().resourceError("%s[%s]: %s", resourceType(RESOURCE_LIGHT).title, name.c_str(), "Load failed");
        logger().error("Can't load scene [%s] light [%i:%s]", name.c_str(), static_cast<int>(i), stored.id.c_str());
        madeAll_ = false;
    }
    return madeAll_;
}

std::string sceneLightName(std::string_view sceneName, std::string_view id)
{
    // Scene "dock" and id "lamp" give "dock.lamp"; records of one scene that share an id share a
    // name.
    std::string name(sceneName);
    name += '.';
    name += id;
    return name;
}

void installSceneLightReader()
{
    setSceneLightBlockReader(&SceneLights::read);
}

SceneLights* sceneLightsOf(KvSceneDataInstance& data)
{
    // The cast gives null both when there is no block and when the block is of another type.
    return dynamic_cast<SceneLights*>(data.lights.get());
}

const SceneLights* sceneLightsOf(const KvSceneDataInstance& data)
{
    return dynamic_cast<const SceneLights*>(data.lights.get());
}

} // namespace kv
