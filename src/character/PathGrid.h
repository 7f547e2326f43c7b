// The path grid of a scene: square cells of one size in rows along z, each
// row's cells sorted by column, several cells per column where walkable
// floors lie above each other. Cells link to their neighbours; the engine
// only reads the shape and sets or clears the blocked bit of cells.
//
// Stored data is outside input: a link or side step that leads out of the
// rows or cells is no neighbour, and the reader refuses a cell size that is
// not positive and finite and negative or oversized counts.
#pragma once

#include "character/PathGridCell.h"
#include "character/PathNode.h"
#include "core/math/Vector3.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kv {

class DataStream;

class PathGrid {
public:
    using Row = std::vector<PathGridCell>;

    // Counts a reference's 16-bit parts can name.
    static constexpr int32_t MAX_ROWS = 0x7FFF;
    static constexpr int32_t MAX_ROW_CELLS = 0x7FFF;
    static constexpr int32_t COST_LIMIT_AFTER_READ = 2000;

    // The cell under a point: the highest cell of the point's column lying
    // strictly below y + 0.5 (within heightTolerance of it when that is
    // positive), only an unblocked one when passableOnly; 0 for none.
    GridCellRef findCell(const Vector3& point, bool passableOnly, float heightTolerance) const;
    // The passable cell nearest to a point, searched in diamond rings of
    // cells around it, in front of `direction` unless that is zero, within
    // maxDistance unless that is negative; 0 for none.
    GridCellRef findNearestCell(const Vector3& point, const Vector3& direction, float maxDistance) const;

    // The neighbours; 0 when the link is absent, leads outside the stored
    // rows or cells, or reaches a blocked cell.
    GridCellRef prevRowNeighbor(GridCellRef ref) const;
    GridCellRef nextRowNeighbor(GridCellRef ref) const;
    GridCellRef leftNeighbor(GridCellRef ref) const;
    GridCellRef rightNeighbor(GridCellRef ref) const;

    // The cell's world point (centre of its area at its height); false for
    // an invalid reference.
    bool cellPosition(GridCellRef ref, Vector3& out) const;
    // Sets or clears the blocked bit of every listed cell; invalid
    // references are passed over.
    void setBlocked(const std::vector<GridCellRef>& cells, bool blocked);

    // The cell a reference names, or null when it fails the range check.
    const PathGridCell* cellAt(GridCellRef ref) const;
    PathGridCell* cellAt(GridCellRef ref);
    float cellHeight(const PathGridCell& cell) const;
    // The world column or row of a coordinate: truncated toward zero, one
    // less for a negative coordinate.
    int32_t columnOf(float x) const;
    int32_t rowOf(float z) const { return columnOf(z); }
    int32_t cellCount() const;

    // The body of the ".grid" file: bytes read or the first negative
    // result. Reading starts from no rows; the rows read before a failure
    // stay.
    [[nodiscard]] int32_t read(DataStream& stream);
    [[nodiscard]] int32_t write(DataStream& stream) const;
    // Frees the rows and the search nodes.
    void clear();

    std::vector<Row> rows;
    // What the search keeps between its calls on this grid.
    PathSearchStore search;
    int32_t costLimit = COST_LIMIT_AFTER_READ;
    float baseHeight = 0.0f;
    float heightRange = 0.0f;
    int16_t rowOrigin = 0;
    // Kept with the file; nothing reads them.
    std::array<int16_t, 3> extra {};
    float cellSize = 1.0f;

private:
    GridCellRef passable(int32_t rowIndex, int32_t cellIndex) const;
    // The index of the first cell of `column` in a row, or -1.
    static int32_t firstOfColumn(const Row& row, int32_t column);
};

} // namespace kv
