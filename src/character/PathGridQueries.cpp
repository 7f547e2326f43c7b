// The grid's point queries: the cell under a point and the nearest passable
// cell.
#include "character/PathGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kv {
namespace {

// A candidate's score when it lies behind the wanted direction or too far
// above the point: still taken when nothing scores better.
constexpr float OUT_OF_FAVOUR = 1.0e10f;
// A candidate higher than this above the point is out of favour.
constexpr float HIGHEST_CANDIDATE = 0.25f;

} // namespace

int32_t PathGrid::firstOfColumn(const Row& row, int32_t column)
{
    // An empty row holds no cell.
    if (row.empty())
        return -1;
    int32_t lo = 0;
    int32_t hi = static_cast<int32_t>(row.size()) - 1;
    int32_t mid = 0;
    while (lo <= hi) {
        mid = (lo + hi) / 2;
        const int32_t at = row[static_cast<size_t>(mid)].column;
        if (at == column)
            break;
        if (at > column)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    while (mid > 0 && row[static_cast<size_t>(mid - 1)].column == row[static_cast<size_t>(mid)].column)
        --mid;
    return row[static_cast<size_t>(mid)].column == column ? mid : -1;
}

GridCellRef PathGrid::findCell(const Vector3& point, bool passableOnly, float heightTolerance) const
{
    const float reference = point.y + 0.5f;
    const int32_t column = columnOf(point.x);
    const int32_t rowIndex = rowOf(point.z) - rowOrigin;
    if (rowIndex < 0 || rowIndex >= static_cast<int32_t>(rows.size()))
        return 0;
    const Row& row = rows[static_cast<size_t>(rowIndex)];
    const int32_t first = firstOfColumn(row, column);
    if (first < 0)
        return 0;
    int32_t last = first;
    while (last + 1 < static_cast<int32_t>(row.size()) && row[static_cast<size_t>(last + 1)].column == column)
        ++last;
    // The highest cell below the reference height, scanning from the top
    // of the column.
    for (int32_t i = last; i >= first; --i) {
        const PathGridCell& cell = row[static_cast<size_t>(i)];
        if (passableOnly && cell.blocked())
            continue;
        const float height = cellHeight(cell);
        if (!(height < reference))
            continue;
        if (heightTolerance > 0.0f && std::fabs(height - reference) > heightTolerance)
            continue;
        return makeCellRef(rowIndex, i);
    }
    return 0;
}

GridCellRef PathGrid::findNearestCell(const Vector3& point, const Vector3& direction, float maxDistance) const
{
    if (rows.empty() || rows.front().empty())
        return 0;
    const int64_t column = columnOf(point.x);
    const int64_t row = rowOf(point.z);
    // The box of the stored rows and columns: rings before it reaches the
    // box and after it has passed it hold no cell, so the search ends even
    // without a distance limit, and the visits of a ring stay inside it.
    int64_t firstColumn = INT16_MAX;
    int64_t lastColumn = INT16_MIN;
    for (const Row& each : rows)
        if (!each.empty()) {
            firstColumn = std::min<int64_t>(firstColumn, each.front().column);
            lastColumn = std::max<int64_t>(lastColumn, each.back().column);
        }
    const int64_t firstRow = rowOrigin;
    const int64_t lastRow = firstRow + static_cast<int64_t>(rows.size()) - 1;
    const int64_t firstRing = std::max({firstColumn - column, int64_t {0}, column - lastColumn}) +
        std::max({firstRow - row, int64_t {0}, row - lastRow});
    const int64_t lastRing = std::max(std::llabs(column - firstColumn), std::llabs(column - lastColumn)) +
        std::max(std::llabs(row - firstRow), std::llabs(row - lastRow));

    const bool directed = direction.x != 0.0f || direction.y != 0.0f || direction.z != 0.0f;
    const Vector3 halfCell {cellSize * 0.5f, 0.0f, cellSize * 0.5f};
    float best = -1.0f;
    GridCellRef bestRef = 0;

    const auto score = [&](int64_t atColumn, int64_t atRow) {
        const int64_t rowIndex = atRow - rowOrigin;
        if (rowIndex < 0 || rowIndex >= static_cast<int64_t>(rows.size()) || atColumn < INT16_MIN ||
            atColumn > INT16_MAX)
            return;
        const Row& cells = rows[static_cast<size_t>(rowIndex)];
        const int32_t first = firstOfColumn(cells, static_cast<int32_t>(atColumn));
        if (first < 0)
            return;
        for (auto i = static_cast<size_t>(first); i < cells.size() && cells[i].column == atColumn; ++i) {
            if (cells[i].blocked())
                continue;
            const GridCellRef ref = makeCellRef(static_cast<int32_t>(rowIndex), static_cast<int32_t>(i));
            Vector3 centre;
            (void)cellPosition(ref, centre);
            const Vector3 toCell = centre + halfCell - point;
            float value = length(toCell);
            if ((directed && dot(toCell, direction) < 0.0f) || toCell.y > HIGHEST_CANDIDATE)
                value = OUT_OF_FAVOUR;
            if (best < 0.0f || value <= best) {
                best = value;
                bestRef = ref;
            }
        }
    };

    // Ring k > 0 is visited for i = 0 .. k-1, four cells for each i, each
    // side of the diamond a line (column, row) = base + i * step.
    struct Side {
        int64_t columnBase, columnStep, rowBase, rowStep;
        int64_t from, to;
    };
    // The i of a side that keep its line within [low, high] of one axis.
    const auto clip = [](int64_t base, int64_t step, int64_t low, int64_t high, int64_t& from, int64_t& to) {
        const int64_t a = step > 0 ? low - base : base - high;
        const int64_t b = step > 0 ? high - base : base - low;
        from = std::max(from, a);
        to = std::min(to, b);
    };

    for (int64_t k = std::max<int64_t>(0, firstRing); k <= lastRing; ++k) {
        const float reach = static_cast<float>(k) * cellSize;
        if (best >= 0.0f && reach >= best)
            break;
        if (maxDistance >= 0.0f && reach >= maxDistance)
            break;
        if (k == 0) {
            score(column, row);
            continue;
        }
        Side sides[4] = {
            {column - k, 1, row, -1, 0, k - 1},
            {column, 1, row - k, 1, 0, k - 1},
            {column + k, -1, row, 1, 0, k - 1},
            {column, -1, row + k, -1, 0, k - 1},
        };
        int64_t from = k;
        int64_t to = -1;
        for (Side& side : sides) {
            clip(side.columnBase, side.columnStep, firstColumn, lastColumn, side.from, side.to);
            clip(side.rowBase, side.rowStep, firstRow, lastRow, side.from, side.to);
            if (side.from <= side.to) {
                from = std::min(from, side.from);
                to = std::max(to, side.to);
            }
        }
        for (int64_t i = from; i <= to;) {
            int64_t nextFrom = to + 1;
            bool inside = false;
            for (const Side& side : sides) {
                if (side.from > side.to)
                    continue;
                if (i >= side.from && i <= side.to) {
                    inside = true;
                    score(side.columnBase + i * side.columnStep, side.rowBase + i * side.rowStep);
                } else if (side.from > i) {
                    nextFrom = std::min(nextFrom, side.from);
                }
            }
            // Between the sides' stretches inside the box nothing lies.
            i = inside ? i + 1 : nextFrom;
        }
    }
    return bestRef;
}

} // namespace kv
