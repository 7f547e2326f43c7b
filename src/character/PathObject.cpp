// The path object as a game object: its grid, its cells, its path search,
// registration and saved record.
#include "character/PathObject.h"

#include "character/NavigationSettings.h"
#include "character/PathGrid.h"
#include "character/PathGridDataManager.h"
#include "character/PathSearch.h"
#include "core/log/Logger.h"
#include "core/math/MathFields.h"
#include "core/resource/ResourceEntry.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

#include <cmath>

namespace kv {

namespace {

// A model standing this high above the cell under it is on something the
// grid does not cover.
constexpr float STANDING_ABOVE_CELL = 2.0f;
// findNearestCell stops at the first ring whose number times the cell size reaches this limit:
// with cells of size 1, rings 0 to 2 are searched.
constexpr float NEAREST_CELL_AT = 3.0f;
constexpr float NEAREST_TARGET_CELL = 10.0f;

const char* resourceName(const ResourceEntry* resource)
{
    return resource ? resource->name() : "";
}

} // namespace

PathObject::PathObject(ResourceEntry* resource, int32_t owner, const std::string& ownName)
    : GameObject(resourceName(resource)), resource_(resource), owner_(owner),
      ownName_(ownName.substr(0, MAX_NAME))
{
}

// The grid is borrowed, not owned. Without an owner, sceneIndex reports its error and gives 0 for
// such an object.
PathObject::PathObject(PathGrid& grid, const std::string& ownName)
    : GameObject(""), resource_(nullptr), ownGrid_(&grid), owner_(0), ownName_(ownName.substr(0, MAX_NAME))
{
}

PathObject::~PathObject()
{
    if ((flags & FLAG_REGISTERED) != 0) {
        logger().error("Grid Destructor: Object [%s] is registered: Unregister before release", ownName_.c_str());
        (void)pop();
    }
}

std::unique_ptr<PathObject> createPathObject(bool loading, ResourceEntry* resource, int32_t owner,
    const std::string& name)
{
    // A grid that cannot be read now is reported when the object is used,
    // so that a saved game whose grid went missing still loads.
    if (!resource)
        return nullptr;
    return std::make_unique<PathObject>(resource, owner, loading ? std::string() : name);
}

int32_t PathObject::sceneIndex() const
{
    if (owner_ == 0) {
        (void)gameObjectError(this, "Memory broken in GameObject index access");
        return 0;
    }
    return owner_;
}

bool PathObject::push()
{
    if ((flags & FLAG_REGISTERED) != 0)
        return logger().error("Can't push object [%s] twice", ownName_.c_str());
    if (isHidden())
        return logger().error("Can't push invisible grid: push only at visible phase");
    flags |= FLAG_REGISTERED;
    return true;
}

bool PathObject::pop()
{
    if ((flags & FLAG_REGISTERED) == 0)
        return logger().error("Can't pop grid [%s]: push first", ownName_.c_str());
    flags &= ~FLAG_REGISTERED;
    return true;
}

void PathObject::release()
{
    // The registered flag stays set, so a pushed object still needs pop afterwards; pop tests only
    // that flag and works without a path.
    flags &= ~FLAG_VISIBLE;
    points_.clear();
    path.clear();
    path.shrink_to_fit();
}

PathGrid* PathObject::grid(bool report) const
{
    // An own grid wins over the resource. The resource's grid is looked up at each call instead of
    // being kept, and usableGrid may load the header here.
    PathGrid* found = ownGrid_ ? ownGrid_ : PathGridDataManager::usableGrid(resource_);
    if (!found && report)
        logger().error("Can't find grid [%s]", resourceName(resource_));
    return found;
}

bool PathObject::pathfindDisabled() const
{
    return navigationSettings().pathfindDisabled;
}

GridCellRef PathObject::findCellAt(const Vector3& point)
{
    if (pathfindDisabled())
        return 0;
    const PathGrid* found = grid(true);
    if (!found)
        return 0;
    // The negative tolerance sets no depth limit, so findCell may give a floor far below. For a
    // point at height 5, a cell at 3.5 is taken, while one at 1 leads to the nearest-cell search.
    const GridCellRef ref = found->findCell(point, true, -1.0f);
    const PathGridCell* cell = found->cellAt(ref);
    if (cell && point.y - found->cellHeight(*cell) < STANDING_ABOVE_CELL)
        return ref;
    return found->findNearestCell(point, Vector3 {}, NEAREST_CELL_AT);
}

GridCellRef PathObject::findTargetCell(const Vector3& from, const Vector3& target)
{
    if (pathfindDisabled())
        return 0;
    const PathGrid* found = grid(true);
    if (!found)
        return 0;
    const GridCellRef ref = found->findCell(target, true, -1.0f);
    Vector3 searched = target;
    if (const PathGridCell* cell = found->cellAt(ref)) {
        if (target.y - found->cellHeight(*cell) < STANDING_ABOVE_CELL)
            return ref;
        searched.y = from.y;
    }
    const Vector3 away = from - searched;
    // Without an offset there is no direction to search along, so the result of findCell is given
    // as it is, even 0.
    if (away.x == 0.0f && away.y == 0.0f && away.z == 0.0f)
        return ref;
    // The direction points from the target back to `from`, so cells beyond the target are taken
    // only when nothing better is found. From (0, 0, 0) to (3, 0, 4), across is 5 and the
    // direction (-0.6, 0, -0.8). A purely vertical offset leaves it zero, which favours no side.
    const float across = std::sqrt(away.x * away.x + away.z * away.z);
    Vector3 direction;
    if (across > 0.0f)
        direction = Vector3 {away.x / across, 0.0f, away.z / across};
    return found->findNearestCell(searched, direction, NEAREST_TARGET_CELL);
}

bool PathObject::getCellPosition(GridCellRef ref, Vector3& out)
{
    const PathGrid* found = grid(false);
    return found && found->cellPosition(ref, out);
}

bool PathObject::computePath(GridCellRef startRef, GridCellRef goalRef, float maxDistance)
{
    if (pathfindDisabled())
        return false;
    PathGrid* found = grid(true);
    if (!found)
        return false;
    // The points go before the checks, so a refusal below leaves the old path without its line
    // until points, buildPoints or steer rebuilds it. pointIndex and finalPose are not touched
    // here; setPose sets them.
    points_.clear();
    Vector3 start;
    Vector3 goal;
    // The search takes only cells of its grid.
    if (!found->cellPosition(startRef, start) || !found->cellPosition(goalRef, goal))
        return false;
    if (length(goal - start) > maxDistance)
        return false;
    (void)findPath(*found, startRef, goalRef, path, maxDistance);
    // An empty path gives no points and clears the visible flag, which makes the result false.
    buildPointsOn(*found);
    return (flags & FLAG_VISIBLE) != 0;
}

bool PathObject::setPose(const PoseMatrix& pose)
{
    if (pathfindDisabled())
        return false;
    PathGrid* found = grid(true);
    if (!found)
        return false;
    pointIndex = 0;
    finalPose = pose;
    // setDestination compares finalPose with the last point, so the pose and the line must both be
    // in place before it runs.
    buildPointsOn(*found);
    return setDestination(pose.origin);
}

bool PathObject::setDestination(const Vector3& aim)
{
    if (pathfindDisabled())
        return false;
    const PathGrid* found = grid(true);
    if (!found)
        return false;
    if (path.empty() || points_.empty())
        return true;
    const Vector3 last = points_.back();
    Vector3 cellPoint;
    // When the passable cell under the wanted end lies less than one cell size from the last point
    // horizontally, the pose stays as asked, facing included. With cells of size 1, an offset of
    // (0.6, 0.6) is about 0.85 and passes; (0.8, 0.8) is about 1.13 and moves the end.
    const GridCellRef under = found->findCell(finalPose.origin, true, -1.0f);
    if (under != 0 && found->cellPosition(under, cellPoint)) {
        const float dx = cellPoint.x - last.x;
        const float dz = cellPoint.z - last.z;
        if (std::sqrt(dx * dx + dz * dz) < found->cellSize)
            return true;
    }
    finalPose.origin = last;
    Vector3 facing = aim - last;
    facing.y = 0.0f;
    const Vector3 up {0.0f, 1.0f, 0.0f};
    // Row 0 is the horizontal facing, row 1 up and row 2 their cross product. A zero vector is
    // stored without normalizing.
    finalPose.rotation.row[0] = lengthSquared(facing) > 0.0f ? normalized(facing) : facing;
    finalPose.rotation.row[1] = up;
    const Vector3 side = cross(finalPose.rotation.row[0], up);
    finalPose.rotation.row[2] = lengthSquared(side) > 0.0f ? normalized(side) : side;
    return true;
}

bool PathObject::buildPoints()
{
    if (pathfindDisabled())
        return false;
    PathGrid* found = grid(true);
    if (!found)
        return false;
    buildPointsOn(*found);
    return (flags & FLAG_VISIBLE) != 0;
}

void PathObject::buildPointsOn(PathGrid& on)
{
    // Existing points are kept, so whoever changes the path must clear points_ first, as
    // computePath and checkObstacles do; otherwise the line stays on the old path.
    if (!points_.empty())
        return;
    std::vector<Vector3> cellPoints;
    cellPoints.reserve(path.size());
    for (const GridCellRef ref : path) {
        Vector3 point;
        // A cell the grid no longer holds (a saved path over another grid)
        // adds no point.
        if (on.cellPosition(ref, point))
            cellPoints.push_back(point);
    }
    smoothPointsWith(cellPoints, on.cellSize);
}

const std::vector<Vector3>& PathObject::points()
{
    if (points_.empty() && !path.empty())
        if (PathGrid* found = grid(true))
            buildPointsOn(*found);
    return points_;
}

bool PathObject::smoothPoints(const std::vector<Vector3>& cellPoints, float cellSize)
{
    if (cellSize < 0.0f) {
        points_.clear();
        const PathGrid* found = grid(true);
        if (!found)
            return false;
        cellSize = found->cellSize;
    }
    smoothPointsWith(cellPoints, cellSize);
    return (flags & FLAG_VISIBLE) != 0;
}

int32_t PathObject::write(DataStream& stream) const
{
    FieldWriter out(stream);
    out.string16(ownName_)(flags)(finalPose).list(path)(pointIndex)(moveDirection)(lookDirection);
    // Points can be rebuilt from a path, so they are stored only when there is none.
    if (path.empty())
        out.list(points_);
    return out.result();
}

int32_t PathObject::read(DataStream& stream)
{
    ownName_.clear();
    path.clear();
    points_.clear();
    FieldReader in(stream, "path object");
    in.string16(ownName_)(flags)(finalPose).list(path, 4)(pointIndex)(moveDirection)(lookDirection);
    // The field order and this condition must mirror write. A failed read can leave the path empty
    // too, so failure is tested first.
    if (!in.failed() && path.empty())
        in.list(points_, 12);
    return in.result();
}

} // namespace kv
