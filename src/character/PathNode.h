// The search's nodes and the storage it keeps on a grid between searches.
#pragma once

#include "character/PathGridCell.h"

#include <cstdint>
#include <vector>

namespace kv {

// One node of a search. Links are indices into the grid's node pool; -1 is
// none.
struct PathNode {
    int32_t openNext = -1;
    int32_t openPrev = -1;
    bool inOpen = false;
    GridCellRef cell = 0;
    int32_t parent = -1;
    int32_t g = 0;
    int32_t f = 0;
};

// Sized once, at a grid's first search, for every cell, so that a search
// allocates nothing but its result (the open list's buckets grow only when a
// cost larger than any before appears). A cell's node is found through its
// slot: the node index, valid while the slot's stamp is the current
// search's.
struct PathSearchStore {
    std::vector<PathNode> nodePool;
    std::vector<uint32_t> slotStamp;
    std::vector<int32_t> slotNode;
    // Linear index of each row's first cell.
    std::vector<int32_t> rowStart;
    // Head node of the open list's nodes of each f; -1 when none.
    std::vector<int32_t> bucketHead;
    uint32_t stamp = 0;
    // Set by the first search on the grid.
    bool searched = false;
};

} // namespace kv
