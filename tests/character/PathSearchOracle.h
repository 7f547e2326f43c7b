// The search done the plain way, as the reference the fast one must match
// step for step: one list of open nodes in ascending f, walked from its head
// on every insertion, and a map from cell to node.
#pragma once

#include "character/PathGrid.h"

#include <cmath>
#include <cstdlib>
#include <list>
#include <map>
#include <vector>

namespace kv::test {

// Computes a reference path between two grid cells, against which the real search is compared cell
// by cell. The estimate takes 11 per cell of the longer axis plus 1 per cell of the shorter, so
// three columns and one row give 34. A straight step costs 10, so the estimate can exceed the true
// cost and the path need not be the cheapest; the result therefore depends on how ties, neighbour
// order and reopening are handled. Nodes live in one vector, and the list, the map and the parents
// refer to them by index.
inline int32_t oracleEstimate(const PathGrid& grid, GridCellRef from, GridCellRef to)
{
    const int32_t dc = std::abs(grid.cellAt(from)->column - grid.cellAt(to)->column);
    const int32_t dr = std::abs(cellRefRow(from) - cellRefRow(to));
    return 11 * std::max(dc, dr) + std::min(dc, dr);
}

inline std::vector<GridCellRef> oracleFindPath(const PathGrid& grid, GridCellRef start, GridCellRef goal,
    float maxDistance)
{
    struct Node {
        GridCellRef cell;
        // Index into nodes; -1 marks the start and ends the walk back.
        int32_t parent;
        int32_t g;
        int32_t f;
        bool open;
    };
    std::vector<Node> nodes;
    std::map<GridCellRef, int32_t> byCell;
    std::list<int32_t> open;
    const auto insert = [&](int32_t index) {
        const int32_t f = nodes[static_cast<size_t>(index)].f;
        nodes[static_cast<size_t>(index)].open = true;
        auto at = open.begin();
        while (at != open.end() && nodes[static_cast<size_t>(*at)].f < f)
            ++at;
        // A node of equal f goes behind the first of its equals, not the last: 32 put into 30, 32,
        // 32, 35 lands between the two 32s.
        if (at != open.end() && nodes[static_cast<size_t>(*at)].f == f)
            ++at;
        open.insert(at, index);
    };
    // The fraction is dropped: 50 over cells of 0.5 gives 100 steps and a limit of 1000. The
    // quotient must fit int32_t.
    const int32_t steps = static_cast<int32_t>(maxDistance / grid.cellSize);
    const int32_t costLimit = 10 * steps;
    const float goalHeight = grid.cellHeight(*grid.cellAt(goal));
    nodes.push_back({start, -1, 0, oracleEstimate(grid, start, goal), false});
    byCell[start] = 0;
    insert(0);
    int32_t end = -1;
    int32_t fallback = -1;
    while (!open.empty()) {
        const int32_t current = open.front();
        open.pop_front();
        nodes[static_cast<size_t>(current)].open = false;
        // A copy, because offer can grow nodes and would leave a reference dangling.
        const Node taken = nodes[static_cast<size_t>(current)];
        if (taken.cell == goal) {
            end = current;
            break;
        }
        if (fallback < 0) {
            fallback = current;
        } else {
            const Node& kept = nodes[static_cast<size_t>(fallback)];
            // f minus g is the estimate alone. A tie keeps the earlier node, and the start is kept
            // whatever its height.
            if (taken.f - taken.g < kept.f - kept.g &&
                std::fabs(grid.cellHeight(*grid.cellAt(taken.cell)) - goalHeight) < 1.5f)
                fallback = current;
        }
        // Tested after the goal and the fallback, so a node past the limit can still become
        // either; it is just not expanded.
        if (steps > 0 && taken.g > costLimit)
            break;
        const auto offer = [&](GridCellRef cell, int32_t cost) {
            const int32_t g = taken.g + cost;
            const int32_t f = g + oracleEstimate(grid, cell, goal);
            const auto found = byCell.find(cell);
            if (found == byCell.end()) {
                nodes.push_back({cell, current, g, f, false});
                byCell[cell] = static_cast<int32_t>(nodes.size()) - 1;
                insert(static_cast<int32_t>(nodes.size()) - 1);
                return;
            }
            Node& known = nodes[static_cast<size_t>(found->second)];
            // Both sides contain the same cell's estimate, so this really compares g. A closed
            // node that became cheaper is opened again.
            if (known.f <= f)
                return;
            if (known.open)
                open.remove(found->second);
            known.g = g;
            known.f = f;
            known.parent = current;
            insert(found->second);
        };
        const GridCellRef at = taken.cell;
        const GridCellRef n = grid.nextRowNeighbor(at);
        const GridCellRef p = grid.prevRowNeighbor(at);
        const GridCellRef l = grid.leftNeighbor(at);
        const GridCellRef r = grid.rightNeighbor(at);
        // The diagonals reached through the row neighbours. The side neighbours may lead to the
        // same cells, which are then not offered twice; a different cell found that way is offered
        // too.
        GridCellRef nl = 0, nr = 0, pl = 0, pr = 0;
        if (n) {
            offer(n, 10);
            if (l && (nl = grid.leftNeighbor(n)))
                offer(nl, 11);
            if (r && (nr = grid.rightNeighbor(n)))
                offer(nr, 11);
        }
        if (p) {
            offer(p, 10);
            if (l && (pl = grid.leftNeighbor(p)))
                offer(pl, 11);
            if (r && (pr = grid.rightNeighbor(p)))
                offer(pr, 11);
        }
        if (l) {
            offer(l, 10);
            GridCellRef c = 0;
            if (n && (c = grid.nextRowNeighbor(l)) && c != nl)
                offer(c, 11);
            if (p && (c = grid.prevRowNeighbor(l)) && c != pl)
                offer(c, 11);
        }
        if (r) {
            offer(r, 10);
            GridCellRef c = 0;
            if (n && (c = grid.nextRowNeighbor(r)) && c != nr)
                offer(c, 11);
            if (p && (c = grid.prevRowNeighbor(r)) && c != pr)
                offer(c, 11);
        }
    }
    // The first node taken is either the goal or the fallback, so the path holds at least the
    // start.
    if (end < 0)
        end = fallback;
    std::vector<GridCellRef> path;
    for (int32_t at = end; at >= 0; at = nodes[static_cast<size_t>(at)].parent)
        path.insert(path.begin(), nodes[static_cast<size_t>(at)].cell);
    return path;
}

} // namespace kv::test
