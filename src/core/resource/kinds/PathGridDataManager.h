// The path-finding grids of the game core (.grid).
// KvGridData is a stand-in until its subsystem brings the real reader.
#pragma once

#include "core/resource/KvResourceManager.h"
#include "core/resource/RawResourceData.h"
#include "core/resource/ResourceKinds.h"

namespace kv {

class KvGridData final : public RawResourceData<KvGridData> {};

class PathGridDataManager final : public KvResourceManager<KvGridData, NO_PROGRESS_STAGE, NO_PROGRESS_STAGE> {
public:
    explicit PathGridDataManager(ResourceContext& context) : KvResourceManager(context, resourceType(RESOURCE_PATH_GRID)) {}
};

} // namespace kv
