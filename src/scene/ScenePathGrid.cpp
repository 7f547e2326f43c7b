// The scene's path grid: its data, the cells that bodies block on it, and
// the grid objects of its list.
#include "scene/Scene.h"

#include "core/debug/StandInTrace.h"
#include "core/log/Logger.h"
#include "core/resource/kinds/PathGridDataManager.h"
#include "core/time/CurrentTime.h"
#include "scene/ObjectRepository.h"
#include "scene/SceneHost.h"
#include "scene/SceneRecord.h"
#include "scene/SceneSettings.h"

#include <algorithm>

namespace kv {

ResourceEntry* Scene::pathGridData()
{
    PathGridDataManager* grids = host_ ? host_->pathGrids() : nullptr;
    if (!grids)
        return nullptr;
    const std::string name = ("grid_" + GameObject::name()).substr(0, GameObject::MAX_NAME);
    ResourceEntry* entry = grids->findOrCreate(name, true);
    if (entry && (sceneFlags & SceneRecord::FLAG_RELOAD_PATH_GRID) != 0) {
        // A saved game was read: the grid's blocked cells of before go with
        // its loaded data, which the next use reads again.
        sceneFlags &= ~SceneRecord::FLAG_RELOAD_PATH_GRID;
        if (entry->slot().data())
            entry->slot().release();
    }
    return entry;
}

bool Scene::updateGridBlocking(const CurrentTime& time)
{
    if (!gridBlocking_.due(time.world.time, gridUpdatePeriod()))
        return true;
    ResourceEntry* entry = pathGridData();
    if (!entry)
        return true;
    ResourceSlot& slot = entry->slot();
    if (!slot.data() && !slot.loadHeader(nullptr))
        return true;
    // Any data of the grid kind is grid data.
    if (!PathGridDataManager::dataOf(*entry))
        return true;
    gridBlocking_.startRefresh();
    // No body reports the cells it covers, so none is found.
    gridBlocking_.apply([](int32_t, bool) { traceStandIn("path grid: cell blocked or released"); });
    return true;
}

bool Scene::deleteGrid(GameObject* grid)
{
    if (GameObject::link(grid) == 0)
        return false;
    LinkList& grids = kept_.grids;
    const int32_t own = grid->selfLink();
    const auto entry =
        std::find_if(grids.begin(), grids.end(), [own](GameObjectLink link) { return link.index() == own; });
    if (own == 0 || entry == grids.end())
        return logger().error("Can't find grid object [%s] in scene [%s]", grid->name().c_str(),
            GameObject::name().c_str());
    *entry = grids.back();
    grids.pop_back();
    repository_->destroy(grid->selfLink());
    return true;
}

} // namespace kv
