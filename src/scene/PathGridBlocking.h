// The path-grid cells that bodies standing on the grid block. Once a period
// of world time the scene asks for the cells covered now (`foundCells`);
// cells blocked before and no longer covered are released, and the covered
// ones become the blocked ones. A cell is ((row + 1) << 16) | (column + 1),
// so that no cell is 0.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace kv {

class PathGridBlocking {
public:
    static constexpr int32_t cell(int32_t row, int32_t column) { return ((row + 1) << 16) | (column + 1); }
    static constexpr int32_t cellRow(int32_t cell) { return (cell >> 16) - 1; }
    static constexpr int32_t cellColumn(int32_t cell) { return (cell & 0xFFFF) - 1; }

    // Whether a refresh is due at world time `now`. The first call only
    // starts the wait, so the first refresh comes one period later; a due
    // refresh starts the next wait at `now`.
    bool due(double now, double period);
    // The cells covered and spare, emptied before each refresh asks for them.
    void startRefresh();
    // Releases (`mark` with false) every blocked cell not found, then makes
    // the found cells the blocked ones and blocks each (`mark` with true).
    // Nothing to do when neither list holds a cell.
    void apply(const std::function<void(int32_t cell, bool blocked)>& mark);

    std::vector<int32_t> foundCells;
    std::vector<int32_t> spareCells;
    std::vector<int32_t> blockedCells;
    // World time of the last refresh; below 0 before the first call.
    double lastUpdate = -1.0;
};

} // namespace kv
