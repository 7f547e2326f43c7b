// One cell of a path grid as it lies in memory and in the ".grid" file, and
// the 32-bit reference that names a cell: the row index + 1 in bits 0-15 and
// the cell's index in its row + 1 in bits 16-31; 0 is no cell.
#pragma once

#include <cstdint>

namespace kv {

using GridCellRef = uint32_t;

struct PathGridCell {
    static constexpr uint16_t BLOCKED = 0x8000;
    static constexpr uint16_t HEIGHT_MASK = 0x7FFF;
    static constexpr int16_t NO_LINK = -1;

    int16_t column = 0;
    // Quantised height in bits 0-14; bit 15 is the blocked bit.
    uint16_t height = 0;
    int16_t prevRowLink = NO_LINK;
    int16_t nextRowLink = NO_LINK;
    // High nibble: places back to the left neighbour; low nibble: places
    // forward to the right neighbour; 0 is none.
    uint8_t sideLinks = 0;
    uint8_t reserved = 0;

    bool blocked() const { return (height & BLOCKED) != 0; }
    int32_t leftStep() const { return sideLinks >> 4; }
    int32_t rightStep() const { return sideLinks & 0x0F; }
};
static_assert(sizeof(PathGridCell) == 10, "a path-grid cell is stored as 10 bytes");

constexpr GridCellRef makeCellRef(int32_t rowIndex, int32_t cellIndex)
{
    return static_cast<GridCellRef>(rowIndex + 1) | (static_cast<GridCellRef>(cellIndex + 1) << 16);
}

// The parts of a reference, each read as a signed 16-bit value; -1 (or less)
// for a part that is 0.
constexpr int32_t cellRefRow(GridCellRef ref)
{
    return static_cast<int16_t>(static_cast<uint16_t>(ref & 0xFFFF)) - 1;
}
constexpr int32_t cellRefIndex(GridCellRef ref)
{
    return static_cast<int16_t>(static_cast<uint16_t>(ref >> 16)) - 1;
}

} // namespace kv
