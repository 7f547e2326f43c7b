/*
 * Connects controller kinds to the functions that build them, and supplies the maker that wraps
 * each built controller in a slot for its model. The kinds are registered separately from the
 * maker, which asks createController for one at each call.
 */
#include "app/GameControllers.h"

#include "character/BoatControl.h"
#include "character/Character.h"
#include "character/ControllerFactory.h"
#include "character/ControllerSlot.h"
#include "character/ModelController.h"
#include "character/PositionController.h"
#include "core/time/CurrentTime.h"
#include "model/Model.h"
#include "model/ModelScriptHost.h"

namespace kv {

namespace {

std::unique_ptr<ModelController> makePositionController(Model& model, ControllerHost* host, const CurrentTime& now)
{
    return std::make_unique<PositionController>(model, host, now);
}

} // namespace

void registerGameControllerKinds()
{
    (void)setControllerKindMaker(ModelControllerType::Character, makeCharacterController);
    (void)setControllerKindMaker(ModelControllerType::Position, makePositionController);
    (void)setControllerKindMaker(ModelControllerType::Boat, BoatControl::make);
}

ModelControllerMaker gameControllerMaker(ModelScriptHost* host, ControllerHost* controllers,
    std::function<CurrentTime()> clock)
{
    // Waypoints come through the controllers' host.
    (void)host;
    return [controllers, clock = std::move(clock)](ModelControllerType type,
               Model& model) -> std::unique_ptr<ModelControllerSlot> {
        // Read once per model, so the controller and its slot start from the same time. An empty
        // clock function gives a default CurrentTime.
        const CurrentTime now = clock ? clock() : CurrentTime {};
        if (std::unique_ptr<ModelController> made = createController(type, model, controllers, now))
            return std::make_unique<ControllerSlot>(std::move(made), now);
        // When createController yields nothing, the model still gets a plain slot of the requested
        // type, so the maker does not return null.
        return std::make_unique<ModelControllerSlot>(type, &model);
    };
}

} // namespace kv
