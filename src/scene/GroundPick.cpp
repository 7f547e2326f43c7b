/*
 * Answers two queries by scanning a path grid cell by cell: where a descending ray first meets a
 * floor, and which unblocked cell centre lies nearest to a point. Both keep the best candidate so
 * far and write the hit only when a cell improves on it, so a false return leaves the caller's hit
 * untouched.
 */
#include "scene/GroundPick.h"

#include "character/PathGrid.h"

#include <cmath>

namespace kv {
namespace {

// A ray that comes down less steeply than this runs along the ground: it
// would meet a floor so far away that the hit says nothing of the pointer.
constexpr float GROUND_PICK_MIN_DESCENT = 1.0e-4f;

} // namespace

bool pickGround(const PathGrid& grid, const Vector3& origin, const Vector3& direction, GroundHit& hit)
{
    // The negated comparison refuses a NaN descent too.
    if (!(direction.y < -GROUND_PICK_MIN_DESCENT) || !std::isfinite(origin.x) || !std::isfinite(origin.y) ||
        !std::isfinite(origin.z) || !std::isfinite(direction.x) || !std::isfinite(direction.z))
        return false;
    bool found = false;
    for (size_t row = 0; row < grid.rows.size(); ++row) {
        const PathGrid::Row& cells = grid.rows[row];
        // rowOf answers in world rows, while the cell reference below takes the stored row, so
        // both are needed.
        const int32_t worldRow = static_cast<int32_t>(row) + grid.rowOrigin;
        for (size_t index = 0; index < cells.size(); ++index) {
            const PathGridCell& cell = cells[index];
            const float height = grid.cellHeight(cell);
            // Below the origin only: a floor above the camera is seen from
            // beneath.
            const float distance = (height - origin.y) / direction.y;
            // Drops floors behind the origin; on a tie the earlier cell stays. With the origin at
            // height 10, a floor at 2 and direction.y -0.5, the distance is (2 - 10) / -0.5 = 16.
            if (!(distance >= 0.0f) || (found && distance >= hit.distance))
                continue;
            const Vector3 point{origin.x + direction.x * distance, height, origin.z + direction.z * distance};
            // The distance was measured to an endless plane at the cell's height, so the point
            // must also fall in this cell's own column and row.
            if (grid.columnOf(point.x) != cell.column || grid.rowOf(point.z) != worldRow)
                continue;
            const GridCellRef ref = makeCellRef(static_cast<int32_t>(row), static_cast<int32_t>(index));
            hit.point = point;
            hit.cell = ref;
            hit.walkable = !cell.blocked();
            hit.distance = distance;
            (void)grid.cellPosition(ref, hit.cellCentre);
            found = true;
        }
    }
    return found;
}

bool nearestWalkableCell(const PathGrid& grid, const Vector3& point, float reach, GroundHit& hit)
{
    if (!(reach >= 0.0f) || !std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z))
        return false;
    // Starting at the reach still admits a cell exactly that far: with reach 5, a first centre at
    // 5 is taken, a second at 5 is skipped, and one at 3 replaces it.
    float best = reach;
    bool found = false;
    for (size_t row = 0; row < grid.rows.size(); ++row) {
        const PathGrid::Row& cells = grid.rows[row];
        for (size_t index = 0; index < cells.size(); ++index) {
            if (cells[index].blocked())
                continue;
            const GridCellRef ref = makeCellRef(static_cast<int32_t>(row), static_cast<int32_t>(index));
            Vector3 centre;
            if (!grid.cellPosition(ref, centre))
                continue;
            const float distance = length(centre - point);
            if (distance > best || (found && distance == best))
                continue;
            best = distance;
            hit.cell = ref;
            hit.cellCentre = centre;
            hit.walkable = true;
            found = true;
        }
    }
    return found;
}

} // namespace kv
