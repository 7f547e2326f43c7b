// The plan made into a grid, and the grid written.
#include "kvgrid/GridPlan.h"

#include "character/KvModelGrid.h"
#include "core/math/MathFields.h"
#include "core/stream/FieldWriter.h"
#include "core/stream/MemoryStream.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kv::tools {
namespace {

// A cell before it is stored. The height stays a float so that links compare the plan's own
// heights and not rounded ones.
struct PlannedCell {
    int32_t column = 0;
    float height = 0.0f;
    bool blocked = false;
};

// The index in `row` (sorted by column) of the cell of `column` nearest in
// height to `height` within `step`, the lower of two as near; -1 when none.
int32_t linkTarget(const std::vector<PlannedCell>& row, int32_t column, float height, float step)
{
    // Finds the first cell of the column by binary search; cells stacked in the same column follow
    // it directly.
    auto at = std::lower_bound(row.begin(), row.end(), column,
        [](const PlannedCell& cell, int32_t wanted) { return cell.column < wanted; });
    int32_t found = -1;
    float nearest = 0.0f;
    for (; at != row.end() && at->column == column; ++at) {
        const float apart = std::fabs(at->height - height);
        // The strict comparison keeps the earlier, lower cell on a tie: from height 1 with step 1,
        // cells at 0 and 2 are both 1 apart and the one at 0 wins.
        if (apart <= step && (found < 0 || apart < nearest)) {
            found = static_cast<int32_t>(at - row.begin());
            nearest = apart;
        }
    }
    return found;
}

// Maps base to 0 and base + range to 32767: with base 0 and range 4, height 1 gives 8191.75,
// rounded to 8192. Heights outside the range are pinned to its ends before the cast.
uint16_t quantise(float height, float base, float range)
{
    // A plan with a single height has range 0 by default, and dividing by it must be avoided.
    if (!(range > 0.0f))
        return 0;
    const float steps = std::round((height - base) / range * 32767.0f);
    return static_cast<uint16_t>(std::clamp(steps, 0.0f, 32767.0f));
}

} // namespace

// Works in three steps: gathers the cells of all levels by row, sorts each row, then links the
// cells. The order matters, because links are positions in the sorted rows. The plan must have at
// least one level, and on an error `out` may be partly filled.
std::string buildPathGrid(const GridPlan& plan, PathGrid& out)
{
    out = PathGrid {};
    size_t rowCount = 0;
    float lowest = plan.levels.front().height;
    float highest = lowest;
    for (const GridPlanLevel& level : plan.levels) {
        // Levels may differ in length; the longest decides, and shorter ones add nothing to the
        // later rows.
        rowCount = std::max(rowCount, level.lines.size());
        lowest = std::min(lowest, level.height);
        highest = std::max(highest, level.height);
    }
    if (rowCount > static_cast<size_t>(PathGrid::MAX_ROWS))
        return "too many rows";
    if (plan.rowOrigin < INT16_MIN || plan.rowOrigin > INT16_MAX)
        return "the row origin must be a 16-bit number";
    const auto [base, range] = plan.heights.value_or(std::make_pair(lowest, highest - lowest));

    std::vector<std::vector<PlannedCell>> planned(rowCount);
    for (const GridPlanLevel& level : plan.levels)
        for (size_t row = 0; row < level.lines.size(); ++row)
            for (size_t at = 0; at < level.lines[row].size(); ++at) {
                const char mark = level.lines[row][at];
                if (mark != '.' && mark != 'x')
                    continue;
                // Added in 64 bits, so a large origin can't overflow before the range test.
                const int64_t column = int64_t {plan.columnOrigin} + static_cast<int64_t>(at);
                if (column < INT16_MIN || column > INT16_MAX)
                    return "a column lies outside 16-bit numbers";
                planned[row].push_back({static_cast<int32_t>(column), level.height, mark == 'x'});
            }
    for (std::vector<PlannedCell>& row : planned) {
        // linkTarget needs the column order for its search and the height order for its tie rule.
        // Cells equal in both keep the order of their levels.
        std::stable_sort(row.begin(), row.end(), [](const PlannedCell& a, const PlannedCell& b) {
            return a.column != b.column ? a.column < b.column : a.height < b.height;
        });
        if (row.size() > static_cast<size_t>(PathGrid::MAX_ROW_CELLS))
            return "too many cells in a row";
    }

    out.cellSize = plan.cellSize;
    out.rowOrigin = static_cast<int16_t>(plan.rowOrigin);
    out.baseHeight = base;
    out.heightRange = range;
    out.rows.resize(rowCount);
    // Stands in for the row before the first and after the last, so that links off the grid come
    // out as -1.
    const std::vector<PlannedCell> none;
    for (size_t r = 0; r < rowCount; ++r) {
        const std::vector<PlannedCell>& row = planned[r];
        const std::vector<PlannedCell>& prev = r > 0 ? planned[r - 1] : none;
        const std::vector<PlannedCell>& next = r + 1 < rowCount ? planned[r + 1] : none;
        for (size_t i = 0; i < row.size(); ++i) {
            const PlannedCell& from = row[i];
            PathGridCell cell;
            cell.column = static_cast<int16_t>(from.column);
            cell.height = quantise(from.height, base, range);
            // The flag shares the field with the height, so it must be set after quantising.
            if (from.blocked)
                cell.height |= PathGridCell::BLOCKED;
            cell.prevRowLink = static_cast<int16_t>(linkTarget(prev, from.column, from.height, plan.step));
            cell.nextRowLink = static_cast<int16_t>(linkTarget(next, from.column, from.height, plan.step));
            // Side neighbours are looked up in the cell's own row, one column to either side.
            const int32_t left = linkTarget(row, from.column - 1, from.height, plan.step);
            const int32_t right = linkTarget(row, from.column + 1, from.height, plan.step);
            // Side links are stored as distances within the row. The row is sorted by column, so a
            // left neighbour always has a smaller index and a right one a larger, and 0 is free to
            // mean none.
            const int32_t back = left < 0 ? 0 : static_cast<int32_t>(i) - left;
            const int32_t forward = right < 0 ? 0 : right - static_cast<int32_t>(i);
            // Back goes in the high four bits and forward in the low four: back 1 and forward 2
            // give 0x12. A distance above 15 does not fit and is stored as no link.
            cell.sideLinks = static_cast<uint8_t>(((back > 0 && back <= 15 ? back : 0) << 4) |
                (forward > 0 && forward <= 15 ? forward : 0));
            out.rows[r].push_back(cell);
        }
    }
    // Applied after all links are computed, so that the damage overwrites them. Row and index
    // count the stored, sorted cells, not the plan's characters.
    for (const GridLinkDamage& link : plan.links) {
        PathGridCell* cell = out.cellAt(makeCellRef(link.row, link.index));
        if (!cell)
            return "damage link names no cell: row " + std::to_string(link.row) + " index " +
                std::to_string(link.index);
        cell->prevRowLink = link.prev;
        cell->nextRowLink = link.next;
        cell->sideLinks = link.sides;
    }
    return "";
}

int32_t writeGridFile(DataStream& stream, const PathGrid& grid, const GridFileDamage& damage)
{
    // Damaged links are part of the grid by now and do not count here; only a false row count,
    // cell count or cell size needs the file written field by field.
    if (!damage.any()) {
        KvModelGrid model;
        model.grid = grid;
        return model.writeModel(stream);
    }
    FieldWriter out(stream);
    out(KvModel::HEADER_MAGIC)(KvModel::TYPE_GRID)(uint32_t {0})(PoseMatrix {});
    out(grid.rowOrigin)(grid.baseHeight)(grid.heightRange)(damage.cellSize.value_or(grid.cellSize));
    // Only the stated number changes; the loop still writes every real row.
    out(damage.rowCount.value_or(static_cast<int32_t>(grid.rows.size())));
    for (size_t r = 0; r < grid.rows.size(); ++r) {
        int32_t count = static_cast<int32_t>(grid.rows[r].size());
        // The loop runs to the end, so of several counts for one row the last one holds.
        for (const auto& [row, stated] : damage.cellCounts)
            if (row == static_cast<int32_t>(r))
                count = stated;
        // As with the rows, all the cells follow whatever count is stated.
        out(count);
        for (const PathGridCell& cell : grid.rows[r])
            out(cell.column)(cell.height)(cell.prevRowLink)(cell.nextRowLink)(cell.sideLinks)(cell.reserved);
    }
    out(grid.extra[0])(grid.extra[1])(grid.extra[2]);
    return out.result();
}

// Chains parsing, building and writing, and passes on the first problem. `bytes` is replaced only
// when all three have succeeded.
std::string gridFileFromPlan(const std::string& text, std::vector<uint8_t>& bytes)
{
    GridPlan plan;
    std::string error = parseGridPlan(text, plan);
    PathGrid grid;
    if (error.empty())
        error = buildPathGrid(plan, grid);
    if (!error.empty())
        return error;
    MemoryStream stream;
    if (writeGridFile(stream, grid, plan.file) < 0)
        return "the grid could not be written";
    const uint8_t* data = stream.data();
    // Copied out because the stream and its buffer end with this function.
    bytes.assign(data, data + stream.size());
    return "";
}

} // namespace kv::tools
