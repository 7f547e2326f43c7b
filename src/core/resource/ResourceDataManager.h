// A resource manager that is also the data manager of its kind. Its entries
// load on demand, so there is nothing to preload; releasing all clears the
// entries.
#pragma once

#include "core/log/Logger.h"
#include "core/resource/DataManager.h"
#include "core/resource/KvResourceManager.h"
#include "core/resource/ResourceKinds.h"

namespace kv {

template <ResourceDataClass T, int32_t A, int32_t B>
class ResourceDataManager : public KvResourceManager<T, A, B>, public DataManager {
public:
    ResourceDataManager(ResourceContext& context, ResourceKind kind, DataManagerKind dataKind)
        : KvResourceManager<T, A, B>(context, resourceType(kind)), DataManager(context, dataManagerInfo(dataKind))
    {
    }

    bool preload() override { return true; }
    void releaseAll() override { this->clear(); }

protected:
    // Looks the name up (creating its entry), reads its header when needed
    // and writes it; -1, naming the resource as `what`, when it cannot be had.
    [[nodiscard]] int32_t exportHeader(DataStream& stream, const char* name, const char* what)
    {
        ResourceEntry* const entry = this->findOrCreate(name, true);
        if (!entry || (!entry->slot().has(SLOT_HEADER) && !entry->slot().loadHeader(nullptr)) || !entry->slot().data()) {
            logger().error("Can't export to file %s resource [%s]", what, name);
            return -1;
        }
        return this->dataOf(*entry)->writeHeader(stream);
    }

    // Looks the name up (creating its entry) and reads its header from
    // `stream`: 0, or -1 when that failed.
    [[nodiscard]] int32_t readHeaderFrom(DataStream& stream, const char* name)
    {
        ResourceEntry* const entry = this->findOrCreate(name, true);
        return entry && entry->slot().loadHeader(&stream) ? 0 : -1;
    }
};

} // namespace kv
