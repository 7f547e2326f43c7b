#include "app/LoadingStandIns.h"

#include "scene/StandInObject.h"

namespace kv {

std::unique_ptr<GameObject> LoadingStandIns::create(int32_t kind, const std::string& name, int32_t subtype,
    int32_t sceneIndex)
{
    made_.push_back(Creation{kind, name, subtype, sceneIndex});
    if (refuses(kind))
        return nullptr;
    return std::make_unique<StandInObject>(kind, name, subtype, sceneIndex);
}

} // namespace kv
