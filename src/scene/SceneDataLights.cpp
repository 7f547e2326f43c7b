// The scene's lights made from the light records of its data.
#include "scene/Scene.h"

#include "core/log/Logger.h"
#include "core/resource/kinds/KvSceneDataInstance.h"
#include "scene/Light.h"
#include "scene/light/SceneLights.h"

namespace kv {

bool Scene::createSceneLights()
{
    // Loading here also turns the stored records into light data, which must happen before the
    // loop adds lights by name.
    const KvSceneDataInstance* data = loadSceneData();
    if (!data)
        return logger().error("Can't initialize scene [%s] lights: Allocate scene data first",
            GameObject::name().c_str());
    // Data without a light part is a success with nothing to add.
    const SceneLights* stored = sceneLightsOf(*data);
    if (!stored)
        return true;
    bool result = true;
    for (const std::unique_ptr<KvLight>& record : stored->lights) {
        if (!record)
            continue;
        const std::string name = sceneLightName(GameObject::name(), record->id);
        const Light* light = addLight(name, name);
        if (light && light->data())
            logger().resourceInfo("Scene light [%s] made from its stored record", name.c_str());
        // One failure makes the result false for good, but later records still get their lights:
        // if the second of three fails, two are added.
        result = light != nullptr && result;
    }
    return result;
}

} // namespace kv
