/*
 * Runs an A* search over a path grid whose node pool, cell-to-node slots and f buckets live in the
 * grid, so one search's storage serves the next. findPath checks the references, turns the
 * distance into a cost limit and builds a SearchContext, whose prepare must come before run. run
 * takes the lowest node, tests it for the goal and expands it, and offer files or improves each
 * neighbor. Nodes name their parents by pool index, and finish follows those indices back to write
 * the path.
 */
#include "character/PathSearch.h"

#include "character/PathGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kv {
namespace {

constexpr int32_t STRAIGHT_COST = 10;
constexpr int32_t DIAGONAL_COST = 11;
// The fallback end lies within this height of the goal.
constexpr float FALLBACK_HEIGHT = 1.5f;
// Step limits beyond this are no tighter than none.
constexpr float MOST_STEPS = 100000000.0f;

int32_t estimateOf(const PathGridCell& from, int32_t fromRow, const PathGridCell& to, int32_t toRow)
{
    // The estimate can exceed the real cost: 3 columns and 1 row give 11 * 3 + 1 = 34, while one
    // diagonal and two straight steps cost 31. The search therefore pulls towards the goal, and
    // the first path to reach it need not be the cheapest.
    const int32_t columns = std::abs(to.column - from.column);
    const int32_t rowSteps = std::abs(toRow - fromRow);
    return DIAGONAL_COST * std::max(columns, rowSteps) + std::min(columns, rowSteps);
}

// One search: the open list kept as one bucket of nodes per f, each bucket
// in the order of a single list sorted by f in which a new node goes
// directly after the first node of equal f. Taking the head of the lowest
// bucket is taking the head of that list.
class SearchContext {
public:
    // goal_ is dereferenced unchecked by estimate and run, so goalRef must name a cell; findPath
    // tests that first.
    SearchContext(PathGrid& grid, GridCellRef goalRef)
        : grid_(grid), store_(grid.search), goal_(grid.cellAt(goalRef)), goalRow_(cellRefRow(goalRef))
    {
    }

    void prepare();
    int32_t run(GridCellRef startRef, GridCellRef goalRef, int32_t steps, std::vector<GridCellRef>& path);

private:
    int32_t estimate(GridCellRef ref) const
    {
        return estimateOf(*grid_.cellAt(ref), cellRefRow(ref), *goal_, goalRow_);
    }
    int32_t slotOf(GridCellRef ref) const
    {
        return store_.rowStart[static_cast<size_t>(cellRefRow(ref))] + cellRefIndex(ref);
    }
    int32_t nodeOf(GridCellRef ref) const
    {
        const auto slot = static_cast<size_t>(slotOf(ref));
        // A slot counts only if its stamp is the current search's; an older one reads as a cell
        // without a node.
        return store_.slotStamp[slot] == store_.stamp ? store_.slotNode[slot] : -1;
    }
    PathNode& node(int32_t index) { return store_.nodePool[static_cast<size_t>(index)]; }
    int32_t newNode(GridCellRef ref, int32_t g, int32_t f, int32_t parent);
    void open(int32_t index);
    void unlink(int32_t index);
    int32_t takeLowest();
    void offer(int32_t current, GridCellRef ref, int32_t cost);
    void expand(int32_t current);
    static int32_t finish(const std::vector<PathNode>& pool, int32_t end, std::vector<GridCellRef>& path);

    PathGrid& grid_;
    PathSearchStore& store_;
    const PathGridCell* goal_;
    int32_t goalRow_;
    // The lowest f that may hold a bucket; no bucket below it is used.
    int32_t lowest_ = 0;
    int32_t openCount_ = 0;
};

void SearchContext::prepare()
{
    const int32_t cells = grid_.cellCount();
    store_.rowStart.resize(grid_.rows.size());
    int32_t start = 0;
    for (size_t i = 0; i < grid_.rows.size(); ++i) {
        // Rows are laid end to end: sizes 3, 5 and 2 start at 0, 3 and 8, so cell 1 of the third
        // row has slot 9.
        store_.rowStart[i] = start;
        start += static_cast<int32_t>(grid_.rows[i].size());
    }
    // Every cell has at most one node: sized once, the storage never moves
    // during a search.
    if (static_cast<int32_t>(store_.nodePool.capacity()) < cells + 1)
        store_.nodePool.reserve(static_cast<size_t>(cells) + 1);
    if (static_cast<int32_t>(store_.slotStamp.size()) != cells) {
        store_.slotStamp.assign(static_cast<size_t>(cells), 0);
        store_.slotNode.assign(static_cast<size_t>(cells), -1);
        store_.stamp = 0;
    }
    store_.nodePool.clear();
    // A new stamp voids all slots without touching them. When the counter comes round to 0, old
    // stamps could match again, so they are wiped and counting restarts at 1, keeping 0 for slots
    // never used.
    if (++store_.stamp == 0) {
        std::fill(store_.slotStamp.begin(), store_.slotStamp.end(), 0);
        store_.stamp = 1;
    }
    // A search may end with nodes still open, and their heads would index into the emptied pool.
    std::fill(store_.bucketHead.begin(), store_.bucketHead.end(), -1);
}

// Makes the node and records it in its cell's slot, but does not put it on the open list; the
// caller follows with open. A parent of -1 marks the start.
int32_t SearchContext::newNode(GridCellRef ref, int32_t g, int32_t f, int32_t parent)
{
    const auto index = static_cast<int32_t>(store_.nodePool.size());
    PathNode& made = store_.nodePool.emplace_back();
    made.cell = ref;
    made.g = g;
    made.f = f;
    made.parent = parent;
    const auto slot = static_cast<size_t>(slotOf(ref));
    store_.slotStamp[slot] = store_.stamp;
    store_.slotNode[slot] = index;
    return index;
}

void SearchContext::open(int32_t index)
{
    PathNode& added = node(index);
    const auto f = static_cast<size_t>(added.f);
    if (f >= store_.bucketHead.size())
        store_.bucketHead.resize(std::max(f + 1, store_.bucketHead.size() * 2), -1);
    // Bound only after the resize, which may move the buckets.
    int32_t& head = store_.bucketHead[f];
    added.inOpen = true;
    // Nodes A, B and C opened in turn with equal f stand as A, C, B. This order settles ties, so
    // changing it can change the path found.
    if (head < 0) {
        added.openPrev = -1;
        added.openNext = -1;
        head = index;
    } else {
        // Directly after the first node of equal f.
        PathNode& first = node(head);
        added.openPrev = head;
        added.openNext = first.openNext;
        if (first.openNext >= 0)
            node(first.openNext).openPrev = index;
        first.openNext = index;
    }
    // A reopened node may have a lower f than the last one taken, so the scan must be able to move
    // back down.
    if (openCount_ == 0 || added.f < lowest_)
        lowest_ = added.f;
    ++openCount_;
}

// Finds the bucket through the node's f, so it must run before f is changed.
void SearchContext::unlink(int32_t index)
{
    PathNode& taken = node(index);
    if (taken.openPrev >= 0)
        node(taken.openPrev).openNext = taken.openNext;
    else
        store_.bucketHead[static_cast<size_t>(taken.f)] = taken.openNext;
    if (taken.openNext >= 0)
        node(taken.openNext).openPrev = taken.openPrev;
    taken.openPrev = -1;
    taken.openNext = -1;
    taken.inOpen = false;
    --openCount_;
}

// Needs at least one open node, or the scan would run off the end of the buckets. lowest_ may
// point at an emptied bucket, and the scan moves it up from there.
int32_t SearchContext::takeLowest()
{
    while (store_.bucketHead[static_cast<size_t>(lowest_)] < 0)
        ++lowest_;
    const int32_t head = store_.bucketHead[static_cast<size_t>(lowest_)];
    unlink(head);
    return head;
}

void SearchContext::offer(int32_t current, GridCellRef ref, int32_t cost)
{
    const int32_t g = node(current).g + cost;
    const int32_t f = g + estimate(ref);
    const int32_t known = nodeOf(ref);
    if (known < 0) {
        open(newNode(ref, g, f, current));
        return;
    }
    PathNode& better = node(known);
    // Both f values hold the same estimate for the cell, so this compares the costs so far. On a
    // tie the earlier parent stays.
    if (better.f <= f)
        return;
    // A cheaper way in: the node is opened again, expanded or not.
    if (better.inOpen)
        unlink(known);
    // The cost only ever falls, so a node's g stays above its parent's g and the parent chain
    // cannot loop.
    better.g = g;
    better.f = f;
    better.parent = current;
    open(known);
}

// Offers up to four straight steps, then corners. A corner needs both the row step and the side
// step beside it to exist. It is looked up by both routes, and if they lead to different cells,
// each is offered. The order of offers affects ties.
void SearchContext::expand(int32_t current)
{
    const GridCellRef at = node(current).cell;
    const GridCellRef next = grid_.nextRowNeighbor(at);
    const GridCellRef prev = grid_.prevRowNeighbor(at);
    const GridCellRef left = grid_.leftNeighbor(at);
    const GridCellRef right = grid_.rightNeighbor(at);
    // The corners the row steps offer; the side steps skip the same cell.
    GridCellRef nextLeft = 0;
    GridCellRef nextRight = 0;
    GridCellRef prevLeft = 0;
    GridCellRef prevRight = 0;
    const auto corner = [&](GridCellRef ref, GridCellRef offered) {
        if (ref != 0 && ref != offered)
            offer(current, ref, DIAGONAL_COST);
    };
    if (next != 0) {
        offer(current, next, STRAIGHT_COST);
        nextLeft = left != 0 ? grid_.leftNeighbor(next) : 0;
        corner(nextLeft, 0);
        nextRight = right != 0 ? grid_.rightNeighbor(next) : 0;
        corner(nextRight, 0);
    }
    if (prev != 0) {
        offer(current, prev, STRAIGHT_COST);
        prevLeft = left != 0 ? grid_.leftNeighbor(prev) : 0;
        corner(prevLeft, 0);
        prevRight = right != 0 ? grid_.rightNeighbor(prev) : 0;
        corner(prevRight, 0);
    }
    if (left != 0) {
        offer(current, left, STRAIGHT_COST);
        if (next != 0)
            corner(grid_.nextRowNeighbor(left), nextLeft);
        if (prev != 0)
            corner(grid_.prevRowNeighbor(left), prevLeft);
    }
    if (right != 0) {
        offer(current, right, STRAIGHT_COST);
        if (next != 0)
            corner(grid_.nextRowNeighbor(right), nextRight);
        if (prev != 0)
            corner(grid_.prevRowNeighbor(right), prevRight);
    }
}

int32_t SearchContext::finish(const std::vector<PathNode>& pool, int32_t end, std::vector<GridCellRef>& path)
{
    int32_t count = 0;
    // The first walk counts the cells and the second fills the path from its back, since parents
    // lead from end to start. An end of -1 gives an empty path.
    for (int32_t at = end; at >= 0; at = pool[static_cast<size_t>(at)].parent)
        ++count;
    path.resize(static_cast<size_t>(count));
    int32_t slot = count;
    for (int32_t at = end; at >= 0; at = pool[static_cast<size_t>(at)].parent)
        path[static_cast<size_t>(--slot)] = pool[static_cast<size_t>(at)].cell;
    return count;
}

int32_t SearchContext::run(GridCellRef startRef, GridCellRef goalRef, int32_t steps, std::vector<GridCellRef>& path)
{
    const float goalHeight = grid_.cellHeight(*goal_);
    const int32_t first = newNode(startRef, 0, estimate(startRef), -1);
    open(first);
    store_.searched = true;

    int32_t fallback = -1;
    while (openCount_ > 0) {
        const int32_t current = takeLowest();
        const PathNode& taken = node(current);
        // Tested before the limit, so a goal taken from the list is accepted even when its cost is
        // over the limit.
        if (taken.cell == goalRef)
            return finish(store_.nodePool, current, path);
        if (fallback < 0) {
            // The first node taken is the start, so a fallback exists from the first round on.
            fallback = current;
        } else {
            const PathNode& kept = node(fallback);
            const float height = grid_.cellHeight(*grid_.cellAt(taken.cell));
            // f - g is the node's estimate to the goal; an equal one does not replace the cell
            // already kept.
            if (taken.f - taken.g < kept.f - kept.g && std::fabs(height - goalHeight) < FALLBACK_HEIGHT)
                fallback = current;
        }
        // With 5 steps the limit is 50: a node at 50 is still expanded, and one at 51 ends the
        // whole search, whatever else is open.
        if (steps > 0 && taken.g > grid_.costLimit)
            break;
        expand(current);
    }
    return finish(store_.nodePool, fallback, path);
}

} // namespace

int32_t pathEstimate(const PathGrid& grid, GridCellRef from, GridCellRef to)
{
    const PathGridCell* a = grid.cellAt(from);
    const PathGridCell* b = grid.cellAt(to);
    // 0 also stands for a reference without a cell, not just for equal cells.
    return a && b ? estimateOf(*a, cellRefRow(from), *b, cellRefRow(to)) : 0;
}

int32_t findPath(PathGrid& grid, GridCellRef startRef, GridCellRef goalRef, std::vector<GridCellRef>& path,
    float maxDistance)
{
    path = {};
    if (!grid.cellAt(startRef) || !grid.cellAt(goalRef))
        return 0;
    float limit = maxDistance / grid.cellSize;
    // Written as a negation so that NaN is caught too. NaN and huge positive values become 0,
    // meaning no bound, and the conversion to int32_t stays in range.
    if (!(std::fabs(limit) < MOST_STEPS))
        limit = limit < 0.0f ? -MOST_STEPS : 0.0f;
    // Truncates: a distance of 2.75 with cells of 0.5 gives 5 steps and a cost limit of 50. At the
    // largest step count the product is 1000000000, which still fits.
    const auto steps = static_cast<int32_t>(limit);
    grid.costLimit = STRAIGHT_COST * steps;
    SearchContext search(grid, goalRef);
    search.prepare();
    return search.run(startRef, goalRef, steps, path);
}

} // namespace kv
