// Where a new model finds its model data: the render core's model data
// manager, which reads the resource's header the first time it is asked. The
// model becomes an owner of the entry, so the manager allocates the data at
// the loading step and keeps it while the model lives.
#include "scene/Scene.h"

#include "core/resource/ResourceEntry.h"
#include "core/resource/ResourceManagerCore.h"
#include "model/Model.h"
#include "model/data/KvModelDefault.h"
#include "model/data/ModelDataManager.h"
#include "render/frame/RenderCore.h"

namespace kv {

bool Scene::isDebugModelData(const std::string& data)
{
    return data == CUBE_MODEL || data == "lamp" || data == SEA_MODEL;
}

KvModelDefault* Scene::holdModelData(Model& model, const std::string& data) const
{
    if (!render_ || data.empty())
        return nullptr;
    // A debug model without a model file of its name is no fault: the
    // scene's stand-in data takes its place.
    ResourceEntry* entry = render_->models().findOrCreate(data, !isDebugModelData(data));
    if (!entry)
        return nullptr;
    ResourceSlot& slot = entry->slot();
    if (!slot.has(SLOT_HEADER) && (slot.has(SLOT_UNAVAILABLE) || !slot.loadHeader(nullptr)))
        return nullptr;
    // Only the engine's own model data manager holds model files; a renderer
    // made without it has none to give.
    auto* held = dynamic_cast<KvModelData*>(slot.data());
    auto* modelData = held ? dynamic_cast<KvModelDefault*>(held->model()) : nullptr;
    if (!modelData || !model.holdResource(*entry))
        return nullptr;
    return modelData;
}

} // namespace kv
