// The A* search: one cell when start and goal agree, the fallback to the
// explored cell nearest the goal at its height, the step limit, the costs,
// the diagonals that need both cells beside them, and step-for-step
// agreement with the plain search on random grids.
#include "character/GridPlans.h"
#include "character/PathSearch.h"
#include "character/PathSearchOracle.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace kv::test {
namespace {

// The cell of world column and row in a grid made with origin 0 0.
GridCellRef cellOf(const PathGrid& grid, int32_t column, int32_t row, float y = 0.0f)
{
    return grid.findCell({static_cast<float>(column) + 0.5f, y, static_cast<float>(row) + 0.5f}, false, -1.0f);
}

TEST(PathSearchTest, AStartThatIsTheGoalIsAPathOfOneCell)
{
    PathGrid grid = gridFromPlan("level 0\n...\n...\n");
    std::vector<GridCellRef> path {1, 2, 3};
    EXPECT_EQ(findPath(grid, cellOf(grid, 1, 1), cellOf(grid, 1, 1), path, -1.0f), 1);
    EXPECT_EQ(path, std::vector<GridCellRef> {cellOf(grid, 1, 1)});
}

TEST(PathSearchTest, AnUnreachableGoalGivesThePathToTheNearestExploredCellAtItsHeight)
{
    // Left: a room at 0; right, beyond a gap, the goal's room; above the
    // right room a floor at 5 that no one reaches either.
    PathGrid grid = gridFromPlan("heights 0 5\nlevel 0\n...-...\n...-...\n...-...\nlevel 5\n----...\n");
    std::vector<GridCellRef> path;
    const GridCellRef start = cellOf(grid, 0, 1);
    ASSERT_EQ(findPath(grid, start, cellOf(grid, 5, 1), path, -1.0f), 3);
    EXPECT_EQ(path.front(), start);
    EXPECT_EQ(path.back(), cellOf(grid, 2, 1)) << "the cell of least estimate";
    EXPECT_EQ(path, oracleFindPath(grid, start, cellOf(grid, 5, 1), -1.0f));

    const GridCellRef high = cellOf(grid, 5, 0, 5.0f);
    ASSERT_NE(high, cellOf(grid, 5, 0));
    EXPECT_EQ(findPath(grid, start, high, path, -1.0f), 1) << "no explored cell lies within 1.5 of 5";
    EXPECT_EQ(path.front(), start);
}

TEST(PathSearchTest, TheStepLimitStopsTheSearchPastTenCostPerStep)
{
    // A corridor of 300 cells of half a unit.
    PathGrid grid = gridFromPlan("cell 0.5\nlevel 0\n" + std::string(300, '.') + "\n");
    const GridCellRef start = grid.findCell({0.25f, 0.0f, 0.25f}, true, -1.0f);
    const GridCellRef goal = grid.findCell({149.75f, 0.0f, 0.25f}, true, -1.0f);
    const struct {
        float maxDistance;
        int32_t cells;
        int32_t costLimit;
        const char* what;
    } cases[] = {
        {50.0f, 102, 1000, "100 steps: stops after the node of cost 1010, 101 cells on"},
        {0.4f, 300, 0, "less than a cell: no limit"},
        {-1.0f, 300, -20, "negative: no limit"},
        {1e20f, 300, 0, "beyond any count: no limit"},
        {200.0f, 300, 4000, "a limit beyond the goal"},
    };
    for (const auto& c : cases) {
        std::vector<GridCellRef> path;
        EXPECT_EQ(findPath(grid, start, goal, path, c.maxDistance), c.cells) << c.what;
        EXPECT_EQ(static_cast<int32_t>(path.size()), c.cells) << c.what;
        EXPECT_EQ(grid.costLimit, c.costLimit) << c.what;
        if (c.maxDistance < 1e6f) {
            EXPECT_EQ(path, oracleFindPath(grid, start, goal, c.maxDistance)) << c.what;
        }
    }
}

TEST(PathSearchTest, StepsCostTenAndElevenAndTheEstimateWeighsTheLongerDistance)
{
    PathGrid grid = gridFromPlan("level 0\n......\n......\n......\n......\n");
    const struct {
        int32_t column, row;
        int32_t estimate;
    } cases[] = {{0, 0, 0}, {3, 0, 33}, {0, 3, 33}, {3, 1, 34}, {2, 3, 35}};
    for (const auto& c : cases)
        EXPECT_EQ(pathEstimate(grid, cellOf(grid, 0, 0), cellOf(grid, c.column, c.row)), c.estimate)
            << c.column << " " << c.row;
    // Diagonals first, then straight on: (0,0) to (5,2) in six cells.
    std::vector<GridCellRef> path;
    EXPECT_EQ(findPath(grid, cellOf(grid, 0, 0), cellOf(grid, 5, 2), path, -1.0f), 6);
}

TEST(PathSearchTest, NoDiagonalPassesAMissingOrBlockedCellBesideIt)
{
    const struct {
        const char* plan;
        int32_t cells;
        const char* what;
    } cases[] = {
        {"level 0\n..\n..\n", 2, "open: one diagonal step"},
        {"level 0\n.x\n..\n", 3, "the side cell blocked"},
        {"level 0\n.-\n..\n", 3, "the side cell missing"},
        {"level 0\n..\nx.\n", 3, "the next-row cell blocked"},
        {"level 0\n..\n-.\n", 3, "the next-row cell missing"},
    };
    for (const auto& c : cases) {
        PathGrid grid = gridFromPlan(c.plan);
        std::vector<GridCellRef> path;
        EXPECT_EQ(findPath(grid, cellOf(grid, 0, 0), cellOf(grid, 1, 1), path, -1.0f), c.cells) << c.what;
        EXPECT_EQ(path.back(), cellOf(grid, 1, 1)) << c.what;
    }
}

// A random floor of `size` cells square: walkable, blocked and missing
// cells, and a raised floor over part of it reached by a ramp of levels.
std::string randomPlan(std::mt19937& random, int32_t size)
{
    std::string plan = "heights 0 4\nstep 1\n";
    const float levels[] = {0.0f, 0.8f, 1.6f, 2.4f};
    for (size_t level = 0; level < std::size(levels); ++level) {
        plan += "level " + std::to_string(levels[level]) + "\n";
        for (int32_t row = 0; row < size; ++row) {
            std::string line;
            for (int32_t column = 0; column < size; ++column) {
                const uint32_t pick = random() % 100;
                if (level == 0)
                    line += pick < 70 ? '.' : (pick < 85 ? 'x' : '-');
                else
                    line += column / 3 == static_cast<int32_t>(level) && pick < 80 ? '.' : '-';
            }
            plan += line + "\n";
        }
    }
    return plan;
}

TEST(PathSearchTest, PathsMatchThePlainSearchOnRandomGrids)
{
    std::mt19937 random(20261217u);
    for (int32_t round = 0; round < 40; ++round) {
        const int32_t size = 4 + static_cast<int32_t>(random() % 20);
        PathGrid grid = gridFromPlan(randomPlan(random, size));
        const int32_t cells = grid.cellCount();
        ASSERT_GT(cells, 0);
        std::vector<GridCellRef> all;
        for (int32_t row = 0; row < static_cast<int32_t>(grid.rows.size()); ++row)
            for (int32_t i = 0; i < static_cast<int32_t>(grid.rows[static_cast<size_t>(row)].size()); ++i)
                all.push_back(makeCellRef(row, i));
        for (int32_t search = 0; search < 10; ++search) {
            const GridCellRef start = all[random() % all.size()];
            const GridCellRef goal = all[random() % all.size()];
            const float limits[] = {-1.0f, 0.5f, 3.0f, 7.5f, 40.0f};
            const float maxDistance = limits[random() % std::size(limits)];
            std::vector<GridCellRef> path;
            const int32_t count = findPath(grid, start, goal, path, maxDistance);
            const std::vector<GridCellRef> expected = oracleFindPath(grid, start, goal, maxDistance);
            ASSERT_EQ(path, expected) << "round " << round << " search " << search;
            ASSERT_EQ(count, static_cast<int32_t>(expected.size()));
            std::vector<GridCellRef> again;
            (void)findPath(grid, start, goal, again, maxDistance);
            ASSERT_EQ(again, path) << "equal inputs, equal paths";
        }
        // Blocking cells between searches changes nothing but the bits.
        grid.setBlocked({all[random() % all.size()], all[random() % all.size()]}, true);
        const GridCellRef start = all[random() % all.size()];
        const GridCellRef goal = all[random() % all.size()];
        std::vector<GridCellRef> path;
        (void)findPath(grid, start, goal, path, -1.0f);
        ASSERT_EQ(path, oracleFindPath(grid, start, goal, -1.0f)) << "round " << round << " after blocking";
    }
}

} // namespace
} // namespace kv::test
