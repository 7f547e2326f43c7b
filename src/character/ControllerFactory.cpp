/*
 * Keeps one table of maker functions indexed by controller kind and builds controllers by calling
 * through it. Installing a maker and creating a controller both pass the same kind check first, so
 * casting the kind to an index stays inside the table.
 */
#include "character/ControllerFactory.h"

#include "character/ModelController.h"

#include <array>

namespace kv {

namespace {

constexpr size_t CONTROLLER_KIND_SLOTS = 4;

std::array<ControllerKindMaker, CONTROLLER_KIND_SLOTS>& controllerKindMakers()
{
    // Built on first use, so a maker can be installed even while other files' statics are still
    // being initialised; each entry starts null.
    static std::array<ControllerKindMaker, CONTROLLER_KIND_SLOTS> makers {};
    return makers;
}

bool controllerKindMakeable(ModelControllerType type)
{
    return type == ModelControllerType::Character || type == ModelControllerType::Boat ||
        type == ModelControllerType::Position;
}

} // namespace

ControllerKindMaker setControllerKindMaker(ModelControllerType type, ControllerKindMaker maker)
{
    if (!controllerKindMakeable(type))
        return nullptr;
    ControllerKindMaker& slot = controllerKindMakers()[static_cast<size_t>(type)];
    const ControllerKindMaker previous = slot;
    slot = maker;
    return previous;
}

std::unique_ptr<ModelController> createController(ModelControllerType type, Model& model, ControllerHost* host,
    const CurrentTime& now)
{
    if (!controllerKindMakeable(type))
        return nullptr;
    const ControllerKindMaker maker = controllerKindMakers()[static_cast<size_t>(type)];
    return maker ? maker(model, host, now) : nullptr;
}

} // namespace kv
