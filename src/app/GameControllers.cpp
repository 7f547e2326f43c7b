#include "app/GameControllers.h"

#include "model/Model.h"
#include "model/ModelScriptHost.h"

namespace kv {

ModelControllerMaker gameControllerMaker(ModelScriptHost* host)
{
    // The kinds' own controllers reach models through the controller
    // factory; until then a model keeps the plain, recording controller.
    (void)host;
    return [](ModelControllerType type, Model& model) -> std::unique_ptr<ModelControllerSlot> {
        return std::make_unique<ModelControllerSlot>(type, &model);
    };
}

} // namespace kv
