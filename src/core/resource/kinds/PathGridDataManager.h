// The path-finding grids of the game core (.grid).
// KvGridData is a stand-in until its subsystem brings the real reader: its
// file is kept as bytes, and its cells are none (it is not grid data) until
// someone gives it some.
#pragma once

#include "core/resource/KvResourceManager.h"
#include "core/resource/kinds/GridData.h"
#include "core/resource/RawResourceData.h"
#include "core/resource/ResourceKinds.h"

#include <memory>

namespace kv {

class KvGridData final : public RawResourceData<KvGridData> {
public:
    std::unique_ptr<GridData> cells;
};

class PathGridDataManager final : public KvResourceManager<KvGridData, NO_PROGRESS_STAGE, NO_PROGRESS_STAGE> {
public:
    explicit PathGridDataManager(ResourceContext& context) : KvResourceManager(context, resourceType(RESOURCE_PATH_GRID)) {}
};

} // namespace kv
