/*
 * Paces the refresh of blocked grid cells and reports changes through mark; foundCells has to be
 * filled between startRefresh and apply.
 */
#include "scene/PathGridBlocking.h"

#include <algorithm>

namespace kv {

bool PathGridBlocking::due(double now, double period)
{
    if (lastUpdate < 0.0)
        lastUpdate = now;
    if (now - lastUpdate < period)
        return false;
    lastUpdate = now;
    return true;
}

void PathGridBlocking::startRefresh()
{
    foundCells.clear();
    spareCells.clear();
}

void PathGridBlocking::apply(const std::function<void(int32_t cell, bool blocked)>& mark)
{
    if (foundCells.empty() && blockedCells.empty())
        return;
    // Runs before blockedCells is overwritten, since the old list tells which cells to release.
    for (const int32_t blocked : blockedCells)
        if (std::find(foundCells.begin(), foundCells.end(), blocked) == foundCells.end())
            mark(blocked, false);
    blockedCells = foundCells;
    for (const int32_t blocked : blockedCells)
        mark(blocked, true);
}

} // namespace kv
