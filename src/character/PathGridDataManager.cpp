/*
 * Reads a scene's path grid into its resource data, drops it again, and hands out the grid of an
 * entry, loading its header on first use.
 */
#include "character/PathGridDataManager.h"

#include "core/resource/ResourceEntry.h"

namespace kv {

int32_t KvGridData::create(DataStream& stream, std::unique_ptr<KvGridData>& out)
{
    auto created = std::make_unique<KvGridData>();
    created->model_ = std::make_unique<KvModelGrid>();
    // The manager logs the failure with the resource's name.
    const int32_t result = created->model_->readModel(stream);
    if (result >= 0)
        out = std::move(created);
    return result;
}

void KvGridData::releaseHeader(const char* name)
{
    if (model_)
        (void)model_->release(name);
    model_.reset();
}

PathGrid* PathGridDataManager::usableGrid(ResourceEntry* entry)
{
    // The header is loaded only when no data is held; a null entry or failed load gives null.
    if (!entry || (!entry->slot().data() && !entry->slot().loadHeader(nullptr)))
        return nullptr;
    const KvGridData* data = dataOf(*entry);
    return data ? data->grid() : nullptr;
}

} // namespace kv
