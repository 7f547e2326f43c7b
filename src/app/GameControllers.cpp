#include "app/GameControllers.h"

#include "character/Character.h"
#include "model/Model.h"
#include "model/ModelScriptHost.h"

namespace kv {

ModelControllerMaker gameControllerMaker(ModelScriptHost* host)
{
    return [host](ModelControllerType type, Model& model) -> std::unique_ptr<ModelControllerSlot> {
        if (type == ModelControllerType::Character)
            return std::make_unique<Character>(model, [host](const std::string& waypoint) -> const PoseMatrix* {
                return host ? host->waypointPose(waypoint) : nullptr;
            });
        return std::make_unique<ModelControllerSlot>(type, &model);
    };
}

} // namespace kv
