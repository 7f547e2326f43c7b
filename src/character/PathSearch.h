// The A* search over a path grid with integer costs: 10 for a straight
// step, 11 for a diagonal one, estimate 11 * max + min of the column and row
// distances. An unreachable goal, or a search past its cost limit, still
// gives a path: to the explored cell of least estimate lying within 1.5 of
// the goal's height (the start when none does). Equal grids, blocked bits
// and arguments always give equal paths.
#pragma once

#include "character/PathGridCell.h"

#include <cstdint>
#include <vector>

namespace kv {

class PathGrid;

// The path from startRef to goalRef (valid references of the grid) into
// `path`, start first; the number of cells. maxDistance in world units
// bounds the search's cost (10 per cell); below one cell, or negative, it
// sets no bound. Main thread; the search state lives in the call, the
// reused node storage in the grid.
int32_t findPath(PathGrid& grid, GridCellRef startRef, GridCellRef goalRef, std::vector<GridCellRef>& path,
    float maxDistance);

// The estimate between two cells of the grid.
int32_t pathEstimate(const PathGrid& grid, GridCellRef from, GridCellRef to);

} // namespace kv
