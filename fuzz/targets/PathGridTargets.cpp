// Path grids: the ".grid" file read as the path-grid manager reads it, then
// used as characters use it: every cell's position found again, the
// neighbours of every cell, the nearest cell near each cell and a search
// between cells. A neighbour or a path step outside the grid traps.
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "character/PathGridDataManager.h"
#include "character/PathSearch.h"
#include "kvgrid/GridPlan.h"

#include <memory>
#include <vector>

namespace kv::fuzz {
namespace {

// A ground floor with blocked cells, a ramp and an upper floor over it.
constexpr const char* FUZZ_GRID_PLAN = R"(cell 0.5
origin -2 -1
heights 0 4
step 0.6
level 0
....x.
..x...
......
level 0.5
-----.
level 1.0
------.
level 3
...
...
)";

// Searches and nearest-cell lookups visit at most this many cells of a grid.
constexpr size_t MOST_PROBES = 64;

void checkRef(const PathGrid& grid, GridCellRef ref)
{
    if (ref != 0 && !grid.cellAt(ref))
        __builtin_trap();
}

} // namespace

void fuzzPathGridFile(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    std::unique_ptr<KvGridData> data;
    if (KvGridData::create(stream, data) < 0 || !data || !data->grid())
        return;
    PathGrid& grid = *data->grid();
    std::vector<GridCellRef> cells;
    for (size_t row = 0; row < grid.rows.size(); ++row)
        for (size_t i = 0; i < grid.rows[row].size(); ++i)
            cells.push_back(makeCellRef(static_cast<int32_t>(row), static_cast<int32_t>(i)));
    for (const GridCellRef ref : cells) {
        checkRef(grid, grid.prevRowNeighbor(ref));
        checkRef(grid, grid.nextRowNeighbor(ref));
        checkRef(grid, grid.leftNeighbor(ref));
        checkRef(grid, grid.rightNeighbor(ref));
    }
    const size_t step = cells.size() / MOST_PROBES + 1;
    std::vector<GridCellRef> path;
    for (size_t i = 0; i < cells.size(); i += step) {
        Vector3 at;
        if (!grid.cellPosition(cells[i], at))
            __builtin_trap();
        checkRef(grid, grid.findCell(at, true, -1.0f));
        checkRef(grid, grid.findCell(at, false, 0.5f));
        checkRef(grid, grid.findNearestCell(at, {1.0f, 0.0f, 0.0f}, 4.0f * grid.cellSize));
        const GridCellRef goal = cells[cells.size() - 1 - i];
        for (const float maxDistance : {-1.0f, 5.0f * grid.cellSize}) {
            const int32_t count = findPath(grid, cells[i], goal, path, maxDistance);
            if (count < 1 || static_cast<size_t>(count) != path.size() || path.front() != cells[i])
                __builtin_trap();
            for (const GridCellRef each : path)
                if (!grid.cellAt(each))
                    __builtin_trap();
        }
    }
    data->releaseHeader("fuzz");
}

int32_t writePathGridSeed(DataStream& out)
{
    tools::GridPlan plan;
    PathGrid grid;
    if (!tools::parseGridPlan(FUZZ_GRID_PLAN, plan).empty() || !tools::buildPathGrid(plan, grid).empty())
        return -1;
    return tools::writeGridFile(out, grid);
}

} // namespace kv::fuzz
