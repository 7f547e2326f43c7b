// The scene's path grid: its data, the cells that bodies block on it, and
// the grid objects of its list.
#include "scene/Scene.h"

#include "core/debug/StandInTrace.h"
#include "core/log/Logger.h"
#include "character/PathGridDataManager.h"
#include "character/PathObject.h"
#include "core/time/CurrentTime.h"
#include "scene/ObjectRepository.h"
#include "scene/SceneHost.h"
#include "scene/SceneRecord.h"
#include "scene/SceneSettings.h"

#include <algorithm>
#include <memory>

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
    PathGrid* grid = PathGridDataManager::usableGrid(entry);
    if (!grid)
        return true;
    gridBlocking_.startRefresh();
    // No body reports the cells it covers, so none is found.
    gridBlocking_.apply([grid](int32_t cell, bool blocked) {
        traceStandIn("path grid: cell blocked or released");
        grid->setBlocked({static_cast<GridCellRef>(cell)}, blocked);
    });
    return true;
}

namespace {

// Open ground reaches this many passable, linked cells each way from a cell.
constexpr int32_t OPEN_GROUND_REACH = 3;

// The cell `steps` links away along `next`; 0 when a link is missing.
template <class Next>
GridCellRef walkGrid(const PathGrid& grid, GridCellRef cell, int32_t steps, Next next)
{
    for (int32_t i = 0; i < steps && cell != 0; ++i)
        cell = (grid.*next)(cell);
    return cell;
}

// Every cell of the 7 x 7 block around `cell` passable and linked: three to
// the left and right of it, and three towards the previous and next rows of
// each of those seven.
bool inOpenGround(const PathGrid& grid, GridCellRef cell)
{
    std::vector<GridCellRef> row{cell};
    for (GridCellRef (PathGrid::*side)(GridCellRef) const : {&PathGrid::leftNeighbor, &PathGrid::rightNeighbor}) {
        GridCellRef at = cell;
        for (int32_t i = 0; i < OPEN_GROUND_REACH; ++i) {
            at = (grid.*side)(at);
            if (at == 0)
                return false;
            row.push_back(at);
        }
    }
    for (const GridCellRef each : row)
        if (walkGrid(grid, each, OPEN_GROUND_REACH, &PathGrid::prevRowNeighbor) == 0 ||
            walkGrid(grid, each, OPEN_GROUND_REACH, &PathGrid::nextRowNeighbor) == 0)
            return false;
    return true;
}

} // namespace

GameObject* Scene::createGrid(const char* name)
{
    const char* scene = GameObject::name().c_str();
    if (findGrid(name, nullptr)) {
        logger().error("Grid with name [%s] already exist in scene [%s]", name, scene);
        return nullptr;
    }
    // The grid object of the scene's path-grid data, which must be had.
    ResourceEntry* entry = name ? pathGridData() : nullptr;
    const bool valid = entry && (entry->slot().data() || entry->slot().loadHeader(nullptr));
    std::unique_ptr<GameObject> made;
    if (valid && repository_)
        made = createPathObject(false, entry, selfLink(), name);
    const int32_t link = made ? repository_->allocate(made) : 0;
    if (link == 0) {
        logger().error("Cannot create grid instance [%s] in scene [%s]", name ? name : "", scene);
        return nullptr;
    }
    kept_.grids.push_back(GameObjectLink(link));
    return resolveKind(GameObjectLink(link), OBJECT_GRID);
}

bool Scene::findGridNode(Vector3& position)
{
    const PathGrid* found = PathGridDataManager::usableGrid(pathGridData());
    if (!found)
        return false;
    const PathGrid& grid = *found;
    const GridCellRef cell = grid.findCell(Vector3{position.x, position.y + 0.5f, position.z}, true, -1.0f);
    if (cell == 0 || !inOpenGround(grid, cell))
        return false;
    return grid.cellPosition(cell, position);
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
