// The path search on a floor of 1,024 x 1,024 cells of half a metre: walls
// with doorways every 64 columns, scattered blocked cells, a closed room,
// and a raised deck over the middle reached by ramps. Searches run across
// the floor onto the deck and into the closed room, which no way reaches
// (the search explores everything it can reach). The nearest-cell lookup at
// its worst: every cell blocked but the one in the far corner, no limit.
#include "character/PathGrid.h"
#include "character/PathSearch.h"
#include "kvgrid/GridPlan.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace kv {
namespace {

constexpr int32_t SIDE = 1024;
constexpr int32_t DECK_FROM = 300;
constexpr int32_t DECK_TO = 700;
constexpr int32_t RAMP = 10;
// The closed room: rows and columns 900 to 960, walled all round.
constexpr int32_t ROOM_FROM = 900;
constexpr int32_t ROOM_TO = 960;

PathGrid makeGrid(const std::string& plan)
{
    tools::GridPlan parsed;
    PathGrid grid;
    std::string error = tools::parseGridPlan(plan, parsed);
    if (error.empty())
        error = tools::buildPathGrid(parsed, grid);
    if (!error.empty())
        std::fprintf(stderr, "path search bench: %s\n", error.c_str());
    return grid;
}

char groundAt(int32_t column, int32_t row, std::mt19937& random)
{
    const bool rampBand = row >= DECK_FROM && row < DECK_TO && column >= DECK_FROM - RAMP && column < DECK_FROM;
    if (rampBand)
        return '-';
    const bool roomWall = (row == ROOM_FROM || row == ROOM_TO) && column >= ROOM_FROM && column <= ROOM_TO;
    const bool roomSide = (column == ROOM_FROM || column == ROOM_TO) && row >= ROOM_FROM && row <= ROOM_TO;
    if (roomWall || roomSide)
        return 'x';
    if (column % 64 == 63 && row % 128 > 8)
        return 'x';
    return random() % 100 < 8 ? 'x' : '.';
}

PathGrid& floorGrid()
{
    static PathGrid grid = [] {
        std::mt19937 random(1024u);
        std::string plan = "cell 0.5\nheights 0 4\nstep 0.3\nlevel 0\n";
        plan.reserve(static_cast<size_t>(SIDE) * (SIDE + 1) * 2);
        for (int32_t row = 0; row < SIDE; ++row) {
            for (int32_t column = 0; column < SIDE; ++column)
                plan += groundAt(column, row, random);
            plan += '\n';
        }
        // The ramps' steps, each a level of its own, then the deck.
        for (int32_t step = 0; step <= RAMP; ++step) {
            const float height = 0.2f * static_cast<float>(step + 1);
            plan += "level " + std::to_string(height) + "\n";
            for (int32_t row = 0; row < DECK_TO; ++row) {
                if (row < DECK_FROM) {
                    plan += "-\n";
                    continue;
                }
                const int32_t from = DECK_FROM - RAMP + step;
                const int32_t to = step == RAMP ? DECK_TO : from + 1;
                plan += std::string(static_cast<size_t>(from), '-') + std::string(static_cast<size_t>(to - from), '.') +
                    "\n";
            }
        }
        return makeGrid(plan);
    }();
    return grid;
}

GridCellRef cellAt(const PathGrid& grid, int32_t column, int32_t row, float y)
{
    return grid.findCell({(static_cast<float>(column) + 0.5f) * 0.5f, y, (static_cast<float>(row) + 0.5f) * 0.5f},
        false, -1.0f);
}

void searchFloor(benchmark::State& state, int32_t column, int32_t row, float y)
{
    PathGrid& grid = floorGrid();
    const GridCellRef start = cellAt(grid, 2, 2, 0.0f);
    const GridCellRef goal = cellAt(grid, column, row, y);
    if (start == 0 || goal == 0) {
        state.SkipWithError("no start or goal cell");
        return;
    }
    std::vector<GridCellRef> path;
    for (auto _ : state)
        benchmark::DoNotOptimize(findPath(grid, start, goal, path, -1.0f));
    state.counters["cells"] = static_cast<double>(path.size());
}

void BM_FindPathAcrossOntoTheDeck(benchmark::State& state)
{
    searchFloor(state, 500, 500, 2.5f);
}
BENCHMARK(BM_FindPathAcrossOntoTheDeck)->Unit(benchmark::kMillisecond);

void BM_FindPathAcrossTheFloor(benchmark::State& state)
{
    searchFloor(state, 1000, 1010, 0.0f);
}
BENCHMARK(BM_FindPathAcrossTheFloor)->Unit(benchmark::kMillisecond);

void BM_FindPathToAClosedRoom(benchmark::State& state)
{
    searchFloor(state, 930, 930, 0.0f);
}
BENCHMARK(BM_FindPathToAClosedRoom)->Unit(benchmark::kMillisecond);

void BM_FindNearestCellAcrossABlockedFloor(benchmark::State& state)
{
    static const PathGrid blocked = [] {
        std::string plan = "level 0\n";
        for (int32_t row = 0; row < SIDE; ++row)
            plan += std::string(SIDE - 1, 'x') + (row == SIDE - 1 ? '.' : 'x') + "\n";
        return makeGrid(plan);
    }();
    const Vector3 corner {0.5f, 0.0f, 0.5f};
    GridCellRef found = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(found = blocked.findNearestCell(corner, {}, -1.0f));
    if (found == 0)
        state.SkipWithError("the open corner was not found");
}
BENCHMARK(BM_FindNearestCellAcrossABlockedFloor)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kv
