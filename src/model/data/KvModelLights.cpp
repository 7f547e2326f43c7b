// The model's lights as light data of their own, so that the scene lights a
// model makes find them by name.
#include "model/data/KvModelDefault.h"

#include "core/log/Logger.h"

#include <string>

namespace kv {

bool KvModelDefault::registerLights(const char* resourceName)
{
    const ModelKinds* registered = kinds();
    if (!registered || !registered->registerLight)
        return true;
    const std::string resource = resourceName ? resourceName : "";
    bool result = true;
    for (size_t i = 0; i < lights.size(); ++i) {
        if (!lights[i])
            continue;
        const std::string id = lights[i]->id();
        const std::string entry = resource + "." + id;
        if (registered->registerLight(entry.c_str(), *lights[i]))
            continue;
        logger().error("Can't load model [%s] light [%i:%s]", resource.c_str(), static_cast<int>(i), id.c_str());
        result = false;
    }
    return result;
}

} // namespace kv
