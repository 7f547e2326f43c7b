// Making a model of a resource, and listing pushed models in their
// resource's render context.
#include "model/Model.h"

#include "core/log/Logger.h"
#include "core/resource/ResourceEntry.h"
#include "model/ModelContext.h"
#include "model/ModelSettings.h"
#include "model/data/KvModel.h"
#include "model/data/MeshRuntime.h"
#include "model/data/ModelDataManager.h"
#include "render/pass/queue/RenderObject.h"
#include "render/pass/queue/RenderQueue.h"

namespace kv {
namespace {

// The root name the game's global variables are reported by.
constexpr const char* GLOBAL_VARIABLES = "globals";

// Null for an empty slot as well as for data of another kind, because the cast yields null for
// both; callers treat the two alike.
KvModel* resourceModel(ResourceEntry& resource)
{
    auto* held = dynamic_cast<KvModelData*>(resource.slot().data());
    return held ? held->model() : nullptr;
}

} // namespace

// The new model holds the resource but is not in its render context yet; pushToContext is a
// separate step.
std::unique_ptr<Model> Model::newModel(bool noOwnName, ResourceEntry& resource, int32_t sceneLink,
    const std::string& name)
{
    // Tested before the model is made, so a refusal has nothing to undo.
    if (resource.slot().has(SLOT_UNAVAILABLE)) {
        logger().error("Resource for model [%s] is invalid", resource.name());
        return nullptr;
    }
    auto model = std::make_unique<Model>(resource.name(), noOwnName ? std::string() : name, PoseMatrix::identity(),
        sceneLink);
    model->dataName = resource.name();
    (void)model->holdResource(resource);
    return model;
}

// Works in two stages: the model's link joins the resource's references, then the model joins the
// render context kept in the resource's data. The first model pushed makes that context and later
// ones share it, so two models of one resource have one context and one render object.
bool Model::pushToContext(ResourceEntry& resource, Model& model)
{
    RenderQueue* queue = modelSettings().renderQueue;
    // The lock is tested before anything changes, so a refused push leaves no link behind.
    if (queue && queue->locked())
        return logger().error("Can't push model [%s] (%s): render context locked", model.name().c_str(),
            resource.name());
    // Twice, an unavailable resource, already among its references.
    if (!resource.push(model.contextLink_))
        return false;
    KvModel* data = resourceModel(resource);
    if (!queue || !data)
        return true; // Listed, with nothing that draws it.
    if (!data->renderContext) {
        auto context =
            std::make_unique<ModelContext>(*queue, resource, modelSettings().renderer, data->lodRanges);
        RenderObject* object = RenderObject::create(*queue, *context, resource.name());
        // The context is still owned locally here, so returning destroys it and the data keeps
        // neither pointer. The link is popped as well, or the model would count as in context
        // without being in one.
        if (!object) {
            (void)resource.pop(model.contextLink_);
            return false;
        }
        data->renderObject = object;
        data->renderContext = std::move(context);
        const ModelSettings& settings = modelSettings();
        // Read when the context is made, not on each push.
        data->lodRanges = readLodRanges(settings.scriptVariables ? settings.scriptVariables() : nullptr,
            GLOBAL_VARIABLES, resource.name(), meshRuntime().currentDevice().fixedPipeline);
    }
    static_cast<ModelContext&>(*data->renderContext).addModel(model);
    return true;
}

bool Model::popFromContext(ResourceEntry& resource, Model& model)
{
    RenderQueue* queue = modelSettings().renderQueue;
    if (queue && queue->locked())
        return logger().error("Can't pop model [%s] (%s): render context locked", model.name().c_str(),
            resource.name());
    // Not pushed, or not among the references.
    if (!resource.pop(model.contextLink_))
        return false;
    KvModel* data = resourceModel(resource);
    if (!data || !data->renderContext)
        return true;
    auto& context = static_cast<ModelContext&>(*data->renderContext);
    (void)context.removeModel(model);
    if (!context.models().empty())
        return true;
    // Reached when the last model has left. The render object was created on the context, so it
    // must go before the context is destroyed.
    if (!RenderObject::release(context.queue(), data->renderObject)) {
        // The queue keeps the record: the context stays, empty, for the
        // next push.
        return false;
    }
    data->renderObject = nullptr;
    data->renderContext.reset();
    return true;
}

// Gets the model out even when popFromContext refuses, as it does under a locked queue, by
// removing the link and the context's entry directly. It leaves the context and its render object
// in place, even if no model remains.
void Model::leaveContext(ResourceEntry& resource, Model& model)
{
    if (!model.inRenderContext() || popFromContext(resource, model))
        return;
    (void)resource.pop(model.contextLink_);
    if (KvModel* data = resourceModel(resource); data && data->renderContext)
        (void)static_cast<ModelContext&>(*data->renderContext).removeModel(model);
}

} // namespace kv
