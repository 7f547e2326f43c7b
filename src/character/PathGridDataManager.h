// The path grids of the game core (".grid"): one resource per scene, named
// "grid_" and the scene's name, whose data is a KvModelGrid.
#pragma once

#include "character/KvModelGrid.h"
#include "core/resource/KvResourceManager.h"
#include "core/resource/ResourceData.h"
#include "core/resource/ResourceKinds.h"

#include <memory>

namespace kv {

class ResourceEntry;

class KvGridData final : public ResourceData {
public:
    // The manager's header reader: the whole ".grid" file; bytes read or
    // negative, out untouched on failure.
    [[nodiscard]] static int32_t create(DataStream& stream, std::unique_ptr<KvGridData>& out);
    void releaseHeader(const char* name) override;

    KvModelGrid* model() const { return model_.get(); }
    PathGrid* grid() const { return model_ ? &model_->grid : nullptr; }

private:
    std::unique_ptr<KvModelGrid> model_;
};

// "Pathfinding grid Database".
class PathGridDataManager final : public KvResourceManager<KvGridData, NO_PROGRESS_STAGE, NO_PROGRESS_STAGE> {
public:
    explicit PathGridDataManager(ResourceContext& context) : KvResourceManager(context, resourceType(RESOURCE_PATH_GRID)) {}

    // The grid of an entry whose data is loaded, or whose header loads now;
    // null when it failed or holds no grid.
    static PathGrid* usableGrid(ResourceEntry* entry);
};

} // namespace kv
