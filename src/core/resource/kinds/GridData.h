// Stand-in until characters bring path grids and their file format: the
// cells of a path grid in memory, one layer of square cells of one size in
// rows along z and columns along x, each with its height and whether it can
// be walked. What the scene asks of a grid: the cell under a point, a cell's
// centre, and its four neighbours.
//
// A cell reference is its index plus one; 0 is none.
#pragma once

#include "core/math/Vector3.h"

#include <cstdint>
#include <vector>

namespace kv {

class GridData {
public:
    // `rowOrigin` is the row of z = 0 counted from the grid's first row.
    GridData(float cellSize, int32_t rowOrigin, int32_t columns, int32_t rows);

    // A cell made passable (or not) at a height; false outside the grid.
    bool setCell(int32_t column, int32_t row, float height, bool passable);
    // The blocked bit: a blocked cell is no one's neighbour.
    void setBlocked(int32_t cell, bool blocked);

    // The cell under the point (column floor(x / cellSize), row floor(z /
    // cellSize) minus the row origin), only a passable one when asked,
    // within `heightLimit` of the point's height unless it is negative; 0
    // for none.
    int32_t findCell(const Vector3& point, bool passableOnly, float heightLimit) const;
    // The centre of the cell at its height; false for no cell.
    bool cellPosition(int32_t cell, Vector3& out) const;

    // The neighbours: 0 when absent, not passable or blocked.
    int32_t left(int32_t cell) const { return neighbour(cell, -1, 0); }
    int32_t right(int32_t cell) const { return neighbour(cell, 1, 0); }
    int32_t previousRow(int32_t cell) const { return neighbour(cell, 0, -1); }
    int32_t nextRow(int32_t cell) const { return neighbour(cell, 0, 1); }

private:
    struct Cell {
        float height = 0.0f;
        bool passable = false;
        bool blocked = false;
    };
    int32_t reference(int32_t column, int32_t row) const;
    const Cell* cellOf(int32_t cell) const;
    int32_t neighbour(int32_t cell, int32_t columnStep, int32_t rowStep) const;

    float cellSize_;
    int32_t rowOrigin_;
    int32_t columns_;
    int32_t rows_;
    std::vector<Cell> cells_;
};

} // namespace kv
