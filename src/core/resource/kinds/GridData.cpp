/*
 * Answers which cell lies under a point, where a cell's centre is and which neighbour can be
 * entered, over one flat row-by-row array. Cell numbers are turned into column and row and back by
 * the same arithmetic, with 0 passed along as "no cell", so results can be fed into the next call
 * unchecked.
 */
#include "core/resource/kinds/GridData.h"

#include <cmath>

namespace kv {

// A size that is not positive, NaN included, becomes 1, so the divisions by cellSize_ stay
// defined. cells_ is declared after the counts and so is sized from their clamped values.
GridData::GridData(float cellSize, int32_t rowOrigin, int32_t columns, int32_t rows)
    : cellSize_(cellSize > 0.0f ? cellSize : 1.0f), rowOrigin_(rowOrigin), columns_(columns > 0 ? columns : 0),
      rows_(rows > 0 ? rows : 0), cells_(static_cast<size_t>(columns_) * static_cast<size_t>(rows_))
{
}

int32_t GridData::reference(int32_t column, int32_t row) const
{
    if (column < 0 || row < 0 || column >= columns_ || row >= rows_)
        return 0;
    // With 4 columns, column 2 of row 1 gives 1 * 4 + 2 + 1 = 7, stored at index 6.
    return row * columns_ + column + 1;
}

const GridData::Cell* GridData::cellOf(int32_t cell) const
{
    if (cell <= 0 || cell > static_cast<int32_t>(cells_.size()))
        return nullptr;
    return &cells_[static_cast<size_t>(cell - 1)];
}

bool GridData::setCell(int32_t column, int32_t row, float height, bool passable)
{
    const int32_t cell = reference(column, row);
    if (cell == 0)
        return false;
    Cell& at = cells_[static_cast<size_t>(cell - 1)];
    at.height = height;
    at.passable = passable;
    return true;
}

void GridData::setBlocked(int32_t cell, bool blocked)
{
    if (cellOf(cell))
        cells_[static_cast<size_t>(cell - 1)].blocked = blocked;
}

int32_t GridData::findCell(const Vector3& point, bool passableOnly, float heightLimit) const
{
    // With cell size 2, row origin -3 and 4 columns, the point x 5, z -3 gives column 2 and row -2
    // + 3 = 1, which is cell 7. floor keeps negative coordinates from rounding towards zero.
    const float column = std::floor(point.x / cellSize_);
    const float row = std::floor(point.z / cellSize_) - static_cast<float>(rowOrigin_);
    // Far outside (or not a number): no cell, before any conversion.
    if (!(column >= 0.0f && row >= 0.0f && column < static_cast<float>(columns_) && row < static_cast<float>(rows_)))
        return 0;
    const int32_t cell = reference(static_cast<int32_t>(column), static_cast<int32_t>(row));
    const Cell* at = cellOf(cell);
    if (!at || (passableOnly && !at->passable))
        return 0;
    // A height difference equal to the limit still counts as inside. The blocked bit is not looked
    // at here.
    if (heightLimit >= 0.0f && std::fabs(at->height - point.y) > heightLimit)
        return 0;
    return cell;
}

bool GridData::cellPosition(int32_t cell, Vector3& out) const
{
    const Cell* at = cellOf(cell);
    if (!at)
        return false;
    // columns_ cannot be 0 here, since a found cell means the array is not empty. Cell 7 of the
    // 4-column grid gives back column 2, row 1.
    const int32_t column = (cell - 1) % columns_;
    const int32_t row = (cell - 1) / columns_;
    out = Vector3{(static_cast<float>(column) + 0.5f) * cellSize_, at->height,
        (static_cast<float>(row + rowOrigin_) + 0.5f) * cellSize_};
    return true;
}

int32_t GridData::neighbour(int32_t cell, int32_t columnStep, int32_t rowStep) const
{
    if (!cellOf(cell))
        return 0;
    // Stepping by column and row stops at the edges: right of cell 8 in a 4-column grid is column
    // 4, so 0, where adding one to the number would land on cell 9 in the next row.
    const int32_t other = reference((cell - 1) % columns_ + columnStep, (cell - 1) / columns_ + rowStep);
    const Cell* at = cellOf(other);
    return at && at->passable && !at->blocked ? other : 0;
}

} // namespace kv
