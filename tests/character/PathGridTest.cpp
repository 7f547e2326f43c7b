// The grid's queries: the cell under a point among stacked and blocked
// cells, the nearest passable cell and its rings, the neighbours, cell
// references and blocking.
#include "character/GridPlans.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

namespace kv::test {
namespace {

// One column holding a cell at height 0 and one at 3, stored lower first.
constexpr const char* STACKED = "heights 0 3\nlevel 0\n.\nlevel 3\n.\n";

// findCell measures from half a unit above the point and takes the highest cell strictly below
// that height. Its last argument limits how far down the cell may lie from there, and -1 sets no
// limit.
TEST(PathGridTest, TheCellUnderAPointIsTheHighestBelowHalfAUnitAbove)
{
    const PathGrid grid = gridFromPlan(STACKED);
    const GridCellRef lower = makeCellRef(0, 0);
    const GridCellRef upper = makeCellRef(0, 1);
    ASSERT_EQ(grid.cellHeight(*grid.cellAt(lower)), 0.0f);
    // The stored height is only near 3, so the last case is built from the value read back; a
    // written 2.5 could fall on either side of the edge.
    const float top = grid.cellHeight(*grid.cellAt(upper));
    ASSERT_NEAR(top, 3.0f, 1e-5f);
    const struct {
        float y;
        GridCellRef found;
        const char* what;
    } cases[] = {
        {3.2f, upper, "above the upper cell"},
        {1.0f, lower, "between the two"},
        {-1.0f, 0, "below both"},
        {-0.5f, 0, "exactly half a unit below the lower cell is not on it"},
        {-0.49f, lower, "just above that"},
        {top - 0.5f, lower, "exactly half a unit below the upper cell finds the lower"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(grid.findCell({0.5f, c.y, 0.5f}, true, -1.0f), c.found) << c.what;
    // The reference is 3.2 + 0.5 = 3.7. The upper cell is 0.7 and the lower 3.7 below it, so a
    // limit of 0.5 shuts out both and 0.8 lets in the upper.
    EXPECT_EQ(grid.findCell({0.5f, 3.2f, 0.5f}, true, 0.5f), 0u) << "the upper cell lies 0.7 below the reference";
    EXPECT_EQ(grid.findCell({0.5f, 3.2f, 0.5f}, true, 0.8f), upper);
}

// The cases fit cutting toward zero and then taking one off for negatives. That differs from
// rounding down on whole numbers: exactly -1.0 gives -2, where rounding down gives -1.
TEST(PathGridTest, ColumnsAndRowsOfNegativeCoordinatesLieOneFurtherDown)
{
    const PathGrid grid = gridFromPlan("origin -3 -3\nlevel 0\n...\n...\n...\n");
    const struct {
        float at;
        int32_t column;
    } cases[] = {{-0.0001f, -1}, {-1.0f, -2}, {-1.5f, -2}, {0.0f, 0}, {0.99f, 0}, {-2.5f, -3}};
    for (const auto& c : cases) {
        EXPECT_EQ(grid.columnOf(c.at), c.column) << c.at;
        const GridCellRef found = grid.findCell({c.at, 0.0f, -1.5f}, true, -1.0f);
        const PathGridCell* cell = grid.cellAt(found);
        if (c.column < 0 && c.column >= -3) {
            ASSERT_NE(cell, nullptr) << c.at;
            EXPECT_EQ(cell->column, c.column) << c.at;
            EXPECT_EQ(cellRefRow(found), 1) << "z -1.5 is world row -2, the second stored";
        } else {
            EXPECT_EQ(found, 0u) << c.at;
        }
    }
}

TEST(PathGridTest, BlockedCellsAndEmptyRowsHoldNoPassableCell)
{
    // Row 0: a blocked cell; row 1: none at all; row 2: a walkable one.
    PathGrid grid = gridFromPlan("level 0\nx\n-\n.\n");
    // A row without cells keeps its place in the list; otherwise the walkable cell would become
    // row 1 and row indexes would no longer follow the world rows.
    ASSERT_EQ(grid.rows.size(), 3u);
    ASSERT_TRUE(grid.rows[1].empty());
    EXPECT_EQ(grid.findCell({0.5f, 0.0f, 0.5f}, true, -1.0f), 0u) << "blocked";
    EXPECT_EQ(grid.findCell({0.5f, 0.0f, 0.5f}, false, -1.0f), makeCellRef(0, 0)) << "blocked but asked for any";
    EXPECT_EQ(grid.findCell({0.5f, 0.0f, 1.5f}, false, -1.0f), 0u) << "an empty row";
    EXPECT_EQ(grid.findCell({0.5f, 0.0f, 2.5f}, true, -1.0f), makeCellRef(2, 0));
    EXPECT_EQ(grid.findNearestCell({0.5f, 0.0f, 1.5f}, {}, -1.0f), makeCellRef(2, 0))
        << "past the empty row and the blocked cell";
    grid.setBlocked({makeCellRef(2, 0)}, true);
    EXPECT_EQ(grid.findCell({0.5f, 0.0f, 2.5f}, true, -1.0f), 0u);
    // The list also carries 0 and a cell outside the grid, which must be skipped. Cell (0, 0),
    // drawn blocked in the plan, opens just like one blocked by a call.
    grid.setBlocked({makeCellRef(2, 0), makeCellRef(0, 0), 0, makeCellRef(5, 5)}, false);
    EXPECT_EQ(grid.findCell({0.5f, 0.0f, 2.5f}, true, -1.0f), makeCellRef(2, 0));
    EXPECT_EQ(grid.findCell({0.5f, 0.0f, 0.5f}, true, -1.0f), makeCellRef(0, 0));
}

TEST(PathGridTest, AReferenceWithAPartOfZeroOrOutOfRangeIsInvalidEverywhere)
{
    const PathGrid grid = gridFromPlan("level 0\n..\n..\n");
    // The grid is 2 by 2, so 2 is the first index out of range, and -1 is the index that leaves a
    // part of the reference at zero.
    const GridCellRef invalid[] = {0, makeCellRef(-1, 0), makeCellRef(0, -1), makeCellRef(2, 0), makeCellRef(0, 2),
        0xFFFFFFFFu};
    for (const GridCellRef ref : invalid) {
        Vector3 point {7.0f, 7.0f, 7.0f};
        EXPECT_FALSE(grid.cellPosition(ref, point)) << ref;
        EXPECT_EQ(point, (Vector3 {7.0f, 7.0f, 7.0f}));
        EXPECT_EQ(grid.prevRowNeighbor(ref) | grid.nextRowNeighbor(ref) | grid.leftNeighbor(ref) |
                      grid.rightNeighbor(ref),
            0u)
            << ref;
    }
}

TEST(PathGridTest, ACellLiesAtItsCentreAndReachesItsFourNeighbours)
{
    // The origin counts cells, not units: the middle cell is world column -1 + 1 = 0 and row 4 + 1
    // = 5, so its centre lies at 0.5 * 0.5 = 0.25 and 5.5 * 0.5 = 2.75.
    PathGrid grid = gridFromPlan("cell 0.5\norigin -1 4\nheights 0 10\nlevel 2\n...\n...\n...\n");
    const GridCellRef middle = makeCellRef(1, 1);
    Vector3 point;
    ASSERT_TRUE(grid.cellPosition(middle, point));
    EXPECT_FLOAT_EQ(point.x, 0.25f);
    EXPECT_FLOAT_EQ(point.z, 2.75f);
    EXPECT_NEAR(point.y, 2.0f, 1e-3f) << "quantised in steps of 10 / 32767";
    EXPECT_EQ(grid.findCell(point, true, -1.0f), middle);
    EXPECT_EQ(grid.prevRowNeighbor(middle), makeCellRef(0, 1));
    EXPECT_EQ(grid.nextRowNeighbor(middle), makeCellRef(2, 1));
    EXPECT_EQ(grid.leftNeighbor(middle), makeCellRef(1, 0));
    EXPECT_EQ(grid.rightNeighbor(middle), makeCellRef(1, 2));
    EXPECT_EQ(grid.leftNeighbor(makeCellRef(1, 0)), 0u) << "the edge";
    grid.setBlocked({makeCellRef(2, 1)}, true);
    EXPECT_EQ(grid.nextRowNeighbor(middle), 0u) << "a blocked neighbour is none";
    EXPECT_EQ(grid.prevRowNeighbor(makeCellRef(2, 1)), middle) << "a blocked cell still reaches out";
}

// Rows 1 and 2 hold two cells in the same column, so a neighbour has to match in height as well as
// in place.
TEST(PathGridTest, StackedFloorsLinkOnlyWithinAStep)
{
    // A walkway at 3 over a path at 0, both running along the rows.
    const PathGrid grid = gridFromPlan("heights 0 3\nlevel 0\n.\n.\n.\nlevel 3\n-\n.\n.\n");
    const GridCellRef pathMiddle = makeCellRef(1, 0);
    const GridCellRef bridge = makeCellRef(1, 1);
    EXPECT_EQ(grid.nextRowNeighbor(pathMiddle), makeCellRef(2, 0));
    EXPECT_EQ(grid.nextRowNeighbor(bridge), makeCellRef(2, 1));
    EXPECT_EQ(grid.prevRowNeighbor(bridge), 0u) << "the path below is 3 lower";
    EXPECT_EQ(grid.prevRowNeighbor(pathMiddle), makeCellRef(0, 0));
}

TEST(PathGridTest, TheNearestCellIsSearchedInRingsWithinTheDistance)
{
    // Cells 3, 4 and 6 rings from the point (2.5, 2.5) only.
    const PathGrid grid = gridFromPlan("level 0\n.----\n-----\n-----\n----.\n-----\n-----\n.----\n");
    // Rings are diamonds, numbered by column steps plus row steps: the cell in row 3, column 4 is
    // 2 + 1 = 3 from here. Ring k is looked at only while k times the cell size is below the
    // limit, so 3.0 stops before it and 3.01 reaches it.
    const Vector3 point {2.5f, 0.0f, 2.5f};
    const GridCellRef ringThree = makeCellRef(3, 0);
    EXPECT_EQ(grid.findNearestCell(point, {}, 3.0f), 0u) << "rings 0 to 2 only";
    EXPECT_EQ(grid.findNearestCell(point, {}, 3.01f), ringThree);
    EXPECT_EQ(grid.findNearestCell(point, {}, -1.0f), ringThree) << "no limit";
    const PathGrid under = gridFromPlan("level 0\n.\n");
    EXPECT_EQ(under.findNearestCell({0.5f, 0.0f, 0.5f}, {}, 0.0f), 0u) << "a limit of 0 looks at nothing";
    EXPECT_EQ(under.findNearestCell({0.5f, 0.0f, 0.5f}, {}, 0.5f), makeCellRef(0, 0));
}

TEST(PathGridTest, TheNearestCellPrefersTheLaterOfEqualScores)
{
    // Around the empty cell (0, 0): (1, 0) and (0, 1) in ring 1, (1, 1) in ring 2.
    const PathGrid grid = gridFromPlan("level 0\n-.\n..\n");
    const Vector3 point {0.5f, 0.0f, 0.5f};
    // The second number of a reference is the place in the row's list, not the column: row 0 has
    // its only cell at column 1, and that is (0, 0).
    const struct {
        Vector3 direction;
        Vector3 at;
        GridCellRef found;
        const char* what;
    } cases[] = {
        {{}, point, makeCellRef(1, 0), "two equally near: the later in the ring"},
        {{-1.0f, 0.0f, -1.0f}, point, makeCellRef(1, 1), "facing away from all: the last out of favour"},
        {{1.0f, 0.0f, -1.0f}, point, makeCellRef(0, 0), "in front: the one ahead"},
        {{}, {0.5f, -0.3f, 0.5f}, makeCellRef(1, 1), "all too high above the point: the last"},
    };
    // By the scoring of plainNearestCell below, both ring 1 cells score sqrt(1.5 * 1.5 + 0.5 *
    // 0.5) = 1.58 in the first case. In the second and last cases all three score 1e10, so nothing
    // ends the search before ring 2.
    for (const auto& c : cases)
        EXPECT_EQ(grid.findNearestCell(c.at, c.direction, -1.0f), c.found) << c.what;
}

TEST(PathGridTest, TheNearestCellSearchEndsOnAGridWithoutPassableCells)
{
    const PathGrid blocked = gridFromPlan("origin 100 -50\nlevel 0\nxxx\nxxx\n");
    // No limit is given, so the search has to end once its rings can meet no more cells. At 1e30
    // the column does not even fit in 32 bits.
    for (const Vector3& at : {Vector3 {0.0f, 0.0f, 0.0f}, Vector3 {101.0f, 0.0f, -49.0f},
             Vector3 {-5000.0f, 0.0f, 9000.0f}, Vector3 {1e30f, 0.0f, -1e30f}})
        EXPECT_EQ(blocked.findNearestCell(at, {}, -1.0f), 0u);
    // The open cell is 102 columns and 50 rows away, 152 rings out, so a search that gave up early
    // would miss it.
    const PathGrid far = gridFromPlan("origin 100 -50\nlevel 0\nxx.\n");
    EXPECT_EQ(far.findNearestCell({0.0f, 0.0f, 0.0f}, {}, -1.0f), makeCellRef(0, 2));
    EXPECT_EQ(PathGrid {}.findNearestCell({}, {}, -1.0f), 0u) << "no rows";
    EXPECT_EQ(gridFromPlan("level 0\n-\n.\n").findNearestCell({0.5f, 0.0f, 1.5f}, {}, -1.0f), 0u)
        << "a grid whose first row is empty answers none";
}

// The nearest cell the plain way: every ring up to `rings`, each cell of a
// ring looked up as it comes.
GridCellRef plainNearestCell(const PathGrid& grid, const Vector3& point, const Vector3& direction, float maxDistance,
    int32_t rings)
{
    const int32_t column = grid.columnOf(point.x);
    const int32_t row = grid.rowOf(point.z);
    const bool directed = direction.x != 0.0f || direction.y != 0.0f || direction.z != 0.0f;
    float best = -1.0f;
    GridCellRef bestRef = 0;
    const auto score = [&](int32_t c, int32_t r) {
        const int32_t rowIndex = r - grid.rowOrigin;
        if (rowIndex < 0 || rowIndex >= static_cast<int32_t>(grid.rows.size()))
            return;
        const PathGrid::Row& cells = grid.rows[static_cast<size_t>(rowIndex)];
        for (size_t i = 0; i < cells.size(); ++i) {
            if (cells[i].column != c || cells[i].blocked())
                continue;
            const GridCellRef ref = makeCellRef(rowIndex, static_cast<int32_t>(i));
            Vector3 centre;
            (void)grid.cellPosition(ref, centre);
            // The score is measured to half a cell past the centre on x and z, so a cell on the
            // lower side beats its mirror image on the higher side.
            const Vector3 v = centre + Vector3 {grid.cellSize * 0.5f, 0.0f, grid.cellSize * 0.5f} - point;
            // A cell behind the facing or too high scores 1e10 instead of being dropped, so it can
            // still win when nothing better turns up.
            const float value = (directed && dot(v, direction) < 0.0f) || v.y > 0.25f ? 1e10f : length(v);
            // Less or equal lets the later of two equal scores win, which makes the visiting order
            // part of the result.
            if (best < 0.0f || value <= best) {
                best = value;
                bestRef = ref;
            }
        }
    };
    for (int32_t k = 0; k <= rings; ++k) {
        const float reach = static_cast<float>(k) * grid.cellSize;
        // Tested before the ring is visited, so a limit of 0 stops even ring 0. With cells of size
        // 1, a best of 1.58 ends the search at ring 2.
        if ((best >= 0.0f && reach >= best) || (maxDistance >= 0.0f && reach >= maxDistance))
            break;
        if (k == 0)
            score(column, row);
        // Walks the four sides in turn, k cells each. For k = 2 the offsets are (-2, 0), (0, -2),
        // (2, 0), (0, 2), then (-1, -1), (1, -1), (1, 1), (-1, 1). Ring 0 gets no turn here, hence
        // its own call above.
        for (int32_t i = 0; i < k; ++i) {
            score(column - k + i, row - i);
            score(column + i, row - k + i);
            score(column + k - i, row + i);
            score(column - i, row + k - i);
        }
    }
    return bestRef;
}

TEST(PathGridTest, TheNearestCellMatchesThePlainRingSearchOnRandomGrids)
{
    // The seed is fixed and the standard defines this generator's sequence, so a failing round and
    // probe come up again on the next run.
    std::mt19937 random(87u);
    const auto uniform = [&random](float low, float high) {
        return low + (high - low) * static_cast<float>(random() % 10000) / 10000.0f;
    };
    for (int32_t round = 0; round < 30; ++round) {
        std::string plan = "cell 0.5\norigin -6 -4\nheights 0 4\n";
        for (const char* level : {"level 0\n", "level 1.5\n"}) {
            plan += level;
            for (int32_t row = 0; row < 12; ++row) {
                std::string line;
                for (int32_t column = 0; column < 14; ++column) {
                    const uint32_t pick = random() % 100;
                    line += pick < 12 ? '.' : (pick < 30 ? 'x' : '-');
                }
                plan += line + "\n";
            }
        }
        const PathGrid grid = gridFromPlan(plan);
        for (int32_t probe = 0; probe < 40; ++probe) {
            const Vector3 point {uniform(-8.0f, 8.0f), uniform(-1.0f, 2.0f), uniform(-6.0f, 8.0f)};
            const Vector3 directions[] = {{}, {1.0f, 0.0f, 0.0f}, {-0.3f, 0.0f, 1.0f}};
            const Vector3 direction = directions[random() % 3];
            const float limits[] = {-1.0f, 0.0f, 1.2f, 3.0f};
            const float maxDistance = limits[random() % 4];
            // 80 rings are more than enough: from the farthest probe the far corner is at most 24
            // columns and 20 rows away, 44 rings. Check this again when the grid or the probe
            // range grows.
            ASSERT_EQ(grid.findNearestCell(point, direction, maxDistance),
                plainNearestCell(grid, point, direction, maxDistance, 80))
                << "round " << round << " probe " << probe;
        }
    }
}

} // namespace
} // namespace kv::test
