/*
 * Records each creation before deciding on it, so made() lists refused attempts too; create then
 * builds a StandInObject from the same four arguments or gives null.
 */
#include "app/LoadingStandIns.h"

#include "scene/StandInObject.h"

namespace kv {

bool LoadingStandIns::allow(int32_t kind, const std::string& name, int32_t subtype, int32_t sceneIndex)
{
    made_.push_back(Creation{kind, name, subtype, sceneIndex});
    return !refuses(kind);
}

std::unique_ptr<GameObject> LoadingStandIns::create(int32_t kind, const std::string& name, int32_t subtype,
    int32_t sceneIndex)
{
    if (!allow(kind, name, subtype, sceneIndex))
        return nullptr;
    return std::make_unique<StandInObject>(kind, name, subtype, sceneIndex);
}

} // namespace kv
