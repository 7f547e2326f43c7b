/*
 * Keeps a navigation grid as rows of cells and answers position, neighbour and blocking queries
 * through references that pack a row and an index. Lookups go through cellAt or passable, which
 * compare both parts with the stored sizes, so a reference outside the grid yields null or 0.
 * Links to adjacent rows are cell indices, while links within a row are steps. Loading replaces
 * the cells and discards the search state.
 */
#include "character/PathGrid.h"

#include "core/log/Logger.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

#include <cmath>
#include <utility>

namespace kv {
namespace {

// Every cell's height is baseHeight + quantised * range * this factor, in
// single precision.
constexpr float HEIGHT_STEP = 1.0f / 32767.0f;
// Coordinates far outside any grid keep the integer conversion defined.
constexpr float FAR_CELL = 1.0e9f;

} // namespace

const PathGridCell* PathGrid::cellAt(GridCellRef ref) const
{
    const int32_t row = cellRefRow(ref);
    const int32_t index = cellRefIndex(ref);
    if (row < 0 || row >= static_cast<int32_t>(rows.size()))
        return nullptr;
    const Row& cells = rows[static_cast<size_t>(row)];
    if (index < 0 || index >= static_cast<int32_t>(cells.size()))
        return nullptr;
    return &cells[static_cast<size_t>(index)];
}

PathGridCell* PathGrid::cellAt(GridCellRef ref)
{
    // Casting const away is allowed because this overload runs only on a grid that is itself not
    // const.
    return const_cast<PathGridCell*>(static_cast<const PathGrid&>(*this).cellAt(ref));
}

float PathGrid::cellHeight(const PathGridCell& cell) const
{
    // The mask strips the blocked mark, so blocking a cell does not change its height. A masked
    // value of 0 gives baseHeight and 32767 gives about baseHeight + heightRange.
    return baseHeight + static_cast<float>(cell.height & PathGridCell::HEIGHT_MASK) * heightRange * HEIGHT_STEP;
}

int32_t PathGrid::columnOf(float x) const
{
    float scaled = x * (1.0f / cellSize);
    // The negated comparison also catches a result that is not a number, which then becomes
    // +FAR_CELL.
    if (!(std::fabs(scaled) < FAR_CELL))
        scaled = scaled < 0.0f ? -FAR_CELL : FAR_CELL;
    const auto column = static_cast<int32_t>(scaled);
    // The cast truncates towards zero, so negative positions move one column down; otherwise both
    // sides of zero would share column 0. With a cell size of 2, x = 3 gives 1 and x = -3 gives
    // -1, then -2.
    return x < 0.0f ? column - 1 : column;
}

int32_t PathGrid::cellCount() const
{
    int32_t total = 0;
    for (const Row& row : rows)
        total += static_cast<int32_t>(row.size());
    return total;
}

// Returns 0 for a place outside the grid as well as for a blocked cell, so the neighbour queries
// need no bounds check of their own.
GridCellRef PathGrid::passable(int32_t rowIndex, int32_t cellIndex) const
{
    if (rowIndex < 0 || rowIndex >= static_cast<int32_t>(rows.size()))
        return 0;
    const Row& row = rows[static_cast<size_t>(rowIndex)];
    if (cellIndex < 0 || cellIndex >= static_cast<int32_t>(row.size()))
        return 0;
    return row[static_cast<size_t>(cellIndex)].blocked() ? 0 : makeCellRef(rowIndex, cellIndex);
}

GridCellRef PathGrid::prevRowNeighbor(GridCellRef ref) const
{
    const PathGridCell* cell = cellAt(ref);
    // A negative link means no neighbour in that row. Only the neighbour's blocked mark is tested,
    // not this cell's, so a path can still lead out of a blocked cell.
    if (!cell || cell->prevRowLink < 0)
        return 0;
    // The link is an index into the adjacent row's own cell list, not a column number.
    return passable(cellRefRow(ref) - 1, cell->prevRowLink);
}

GridCellRef PathGrid::nextRowNeighbor(GridCellRef ref) const
{
    const PathGridCell* cell = cellAt(ref);
    if (!cell || cell->nextRowLink < 0)
        return 0;
    return passable(cellRefRow(ref) + 1, cell->nextRowLink);
}

GridCellRef PathGrid::leftNeighbor(GridCellRef ref) const
{
    const PathGridCell* cell = cellAt(ref);
    // A step of 0 means no neighbour; without this test the cell would be returned as its own
    // neighbour.
    if (!cell || cell->leftStep() == 0)
        return 0;
    return passable(cellRefRow(ref), cellRefIndex(ref) - cell->leftStep());
}

GridCellRef PathGrid::rightNeighbor(GridCellRef ref) const
{
    const PathGridCell* cell = cellAt(ref);
    if (!cell || cell->rightStep() == 0)
        return 0;
    return passable(cellRefRow(ref), cellRefIndex(ref) + cell->rightStep());
}

// Gives the cell's centre: column 3 with a cell size of 2 lies at x = 7. Row indices start at 0,
// so rowOrigin is added to get the world row. On failure `out` is left untouched.
bool PathGrid::cellPosition(GridCellRef ref, Vector3& out) const
{
    const PathGridCell* cell = cellAt(ref);
    if (!cell)
        return false;
    out.x = (static_cast<float>(cell->column) + 0.5f) * cellSize;
    out.z = (static_cast<float>(cellRefRow(ref) + rowOrigin) + 0.5f) * cellSize;
    out.y = cellHeight(*cell);
    return true;
}

// References outside the grid are skipped. The mark is not counted, so a single unblock frees a
// cell that was blocked twice.
void PathGrid::setBlocked(const std::vector<GridCellRef>& cells, bool blocked)
{
    for (const GridCellRef ref : cells) {
        PathGridCell* cell = cellAt(ref);
        if (!cell)
            continue;
        if (blocked)
            cell->height |= PathGridCell::BLOCKED;
        else
            cell->height &= PathGridCell::HEIGHT_MASK;
    }
}

void PathGrid::clear()
{
    rows = {};
    search = {};
}

// Found by the field reader and writer through the cell's namespace.
static void readFields(FieldReader& in, PathGridCell& cell)
{
    // This order is the cell's layout in the stream and must stay the same as in writeFields.
    in(cell.column)(cell.height)(cell.prevRowLink)(cell.nextRowLink)(cell.sideLinks)(cell.reserved);
}

static void writeFields(FieldWriter& out, const PathGridCell& cell)
{
    out(cell.column)(cell.height)(cell.prevRowLink)(cell.nextRowLink)(cell.sideLinks)(cell.reserved);
}

int32_t PathGrid::read(DataStream& stream)
{
    // Old cells go first, so no failure can leave them mixed with new ones. A failure further on
    // keeps the rows read so far, so callers must go by the result.
    clear();
    FieldReader in(stream, "path grid");
    in(rowOrigin)(baseHeight)(heightRange)(cellSize);
    if (in.failed())
        return in.result();
    // A cell size of 0, below 0 or not a number would make every query
    // divide by nothing.
    if (!(cellSize > 0.0f) || !std::isfinite(cellSize)) {
        logger().error("Can't read path grid: cell size %g is not a positive number", static_cast<double>(cellSize));
        // Leaves a usable divisor behind, since columnOf divides by the cell size even after a
        // failed load.
        cellSize = 1.0f;
        return -1;
    }
    int32_t rowCount = 0;
    in.count(rowCount, static_cast<int32_t>(sizeof(int32_t)));
    if (in.failed())
        return in.result();
    // Tested before the reserve, so an oversized count from the stream cannot decide how much
    // memory is requested.
    if (rowCount > MAX_ROWS) {
        logger().error("Can't read path grid: %d rows, more than %d", rowCount, MAX_ROWS);
        return -1;
    }
    rows.reserve(static_cast<size_t>(rowCount));
    for (int32_t i = 0; i < rowCount; ++i) {
        int32_t cells = 0;
        in.count(cells, static_cast<int32_t>(sizeof(PathGridCell)));
        if (in.failed())
            return in.result();
        if (cells > MAX_ROW_CELLS) {
            logger().error("Can't read path grid: %d cells in row %d, more than %d", cells, i, MAX_ROW_CELLS);
            return -1;
        }
        // The row is filled on its own and moved into the grid only once all its cells were read,
        // so a partial row is never stored.
        Row row(static_cast<size_t>(cells));
        for (PathGridCell& cell : row)
            in(cell);
        if (in.failed())
            return in.result();
        rows.push_back(std::move(row));
    }
    in(extra[0])(extra[1])(extra[2]);
    if (in.failed())
        return in.result();
    // The cost limit is not in the stream, so a complete load sets it to a fixed value.
    costLimit = COST_LIMIT_AFTER_READ;
    return in.result();
}

int32_t PathGrid::write(DataStream& stream) const
{
    FieldWriter out(stream);
    // Must mirror read: the header fields, the row count, each row's cell count before its cells,
    // then the three extra values.
    out(rowOrigin)(baseHeight)(heightRange)(cellSize)(static_cast<int32_t>(rows.size()));
    for (const Row& row : rows) {
        out(static_cast<int32_t>(row.size()));
        for (const PathGridCell& cell : row)
            out(cell);
    }
    out(extra[0])(extra[1])(extra[2]);
    return out.result();
}

} // namespace kv
