/*
 * Keeps the installed maker in a function static and makes controllers through it, checking the
 * kind first, so that an installed maker is not asked for a kind outside 1 to 3.
 */
#include "model/ModelControllerFactory.h"

namespace kv {

namespace {

ModelControllerMaker& installedMaker()
{
    static ModelControllerMaker maker;
    return maker;
}

} // namespace

ModelControllerMaker setModelControllerMaker(ModelControllerMaker maker)
{
    ModelControllerMaker previous = std::move(installedMaker());
    installedMaker() = std::move(maker);
    return previous;
}

std::unique_ptr<ModelControllerSlot> createModelController(ModelControllerType type, Model& model)
{
    if (!ModelControllerSlot::creatable(static_cast<int32_t>(type)))
        return nullptr;
    if (const ModelControllerMaker& maker = installedMaker())
        return maker(type, model);
    return std::make_unique<ModelControllerSlot>(type, &model);
}

} // namespace kv
