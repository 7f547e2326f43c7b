// The sample's lighthouse grid, from its floor plan: the quay and the
// tower's floor at the ground, the footbridge's deck over the quay's path
// with the path still walkable beneath it, ways between them, and open
// ground on the quay wide enough for teleport points.
#include "character/GridPlans.h"
#include "character/PathSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

namespace kv::test {
namespace {

// Builds the sample scene's grid from its plan text, anew for each test, and asks it three things:
// which height a point finds, whether paths join the places, and whether there is open ground
// around a point. Points become cell refs through findCell, and ref 0 means that no cell was
// found. A plan file that cannot be opened leaves the text empty, which shows as a failed
// expectation in gridFromPlan.
PathGrid lighthouseGrid()
{
    std::ifstream file(KV_SAMPLES_DIR "/demo/grids/lighthouse.txt");
    std::ostringstream text;
    text << file.rdbuf();
    return gridFromPlan(text.str());
}

// Looks the point up and gives the height of the cell found. Without a cell it gives -100, far
// below the real heights in the table, so that blocked and missing places can be listed as cases
// like the others.
float heightAt(const PathGrid& grid, const Vector3& point)
{
    const PathGridCell* cell = grid.cellAt(grid.findCell(point, true, -1.0f));
    return cell ? grid.cellHeight(*cell) : -100.0f;
}

TEST(LighthouseGridTest, TheQuayTheTowerAndTheFootbridgeLieWhereTheSceneHasThem)
{
    const PathGrid grid = lighthouseGrid();
    // The height of the point matters where levels lie over each other: at x 0.25, z 1.75 a point
    // at 2.5 finds the deck and one at 0 the path below it. A point need not touch its floor, as
    // the one at height 6 shows.
    const struct {
        Vector3 at;
        float height;
        const char* what;
    } cases[] = {
        {{-1.5f, 0.0f, 1.0f}, 0.0f, "the keeper's place on the quay"},
        {{0.0f, 0.0f, -3.0f}, 0.0f, "the tower's hall"},
        {{0.0f, 6.0f, -3.0f}, 0.0f, "on the roof the floor lies far below"},
        {{0.25f, 2.5f, 1.75f}, 2.5f, "the footbridge's deck"},
        {{0.25f, 0.0f, 1.75f}, 0.0f, "the quay's path beneath the deck"},
        {{3.25f, 0.0f, 2.25f}, -100.0f, "a crate's cell is blocked"},
        {{4.25f, 0.0f, 5.25f}, 0.0f, "the quay's far corner"},
        {{0.0f, 0.0f, 8.0f}, -100.0f, "the sea"},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(heightAt(grid, c.at), c.height, 1e-3f) << c.what;
}

TEST(LighthouseGridTest, PathsLeadFromTheHallToTheQuayAndUpOntoTheDeck)
{
    PathGrid grid = lighthouseGrid();
    // The third path climbs 2.5 in steps of at most 0.6, so it needs five steps or more. The
    // fourth ends almost straight below its start, yet has to go round, since a drop of 2.5 to the
    // cell beside it is no step.
    const struct {
        Vector3 from;
        Vector3 to;
    } cases[] = {
        {{0.0f, 0.0f, -5.0f}, {4.25f, 0.0f, 3.25f}},
        {{0.0f, 0.0f, -5.0f}, {-2.75f, 0.0f, 5.25f}},
        {{-2.75f, 0.0f, 1.75f}, {0.25f, 2.5f, 1.75f}},
        {{0.25f, 2.5f, 1.75f}, {0.25f, 0.0f, 1.25f}},
    };
    for (const auto& c : cases) {
        const GridCellRef start = grid.findCell(c.from, true, -1.0f);
        const GridCellRef goal = grid.findCell(c.to, true, -1.0f);
        ASSERT_NE(start, 0u);
        ASSERT_NE(goal, 0u);
        std::vector<GridCellRef> path;
        ASSERT_GT(findPath(grid, start, goal, path, -1.0f), 1);
        EXPECT_EQ(path.back(), goal);
        // Starts at 1 because each cell is compared with the one before it.
        for (size_t i = 1; i < path.size(); ++i)
            EXPECT_LE(std::fabs(grid.cellHeight(*grid.cellAt(path[i])) - grid.cellHeight(*grid.cellAt(path[i - 1]))),
                0.6f)
                << "no step higher than the plan's";
    }
}

// Whether the cells `reach` to either side of `cell`, and `reach` rows
// before and after each of them, are there and linked at the ground.
bool openAround(const PathGrid& grid, GridCellRef cell, int32_t reach)
{
    std::vector<GridCellRef> row{cell};
    // Walks left and then right from the middle cell with the same code. With a reach of 3 the row
    // gets 7 cells; at a missing neighbour a 0 goes in and the walk ends there.
    for (GridCellRef (PathGrid::*side)(GridCellRef) const : {&PathGrid::leftNeighbor, &PathGrid::rightNeighbor}) {
        GridCellRef at = cell;
        for (int32_t i = 0; i < reach && at != 0; ++i) {
            at = (grid.*side)(at);
            row.push_back(at);
        }
    }
    for (const GridCellRef each : row) {
        for (GridCellRef (PathGrid::*along)(GridCellRef) const :
            {&PathGrid::prevRowNeighbor, &PathGrid::nextRowNeighbor}) {
            GridCellRef at = each;
            for (int32_t i = 0; i < reach && at != 0; ++i)
                at = (grid.*along)(at);
            // The walk ends early once a link is missing, and then at is 0. That test has to come
            // first, as the result of cellAt is dereferenced unchecked.
            if (at == 0 || grid.cellHeight(*grid.cellAt(at)) != 0.0f)
                return false;
        }
    }
    return std::find(row.begin(), row.end(), GridCellRef{0}) == row.end();
}

TEST(LighthouseGridTest, TheQuayBeyondTheFootbridgeIsOpenGroundForTeleportPoints)
{
    const PathGrid grid = lighthouseGrid();
    const struct {
        Vector3 at;
        bool open;
        const char* what;
    } cases[] = {
        {{-1.2f, 0.0f, 3.75f}, true, "the west end of the quay's open ground"},
        {{0.7f, 0.0f, 3.75f}, true, "its east end"},
        {{1.2f, 0.0f, 3.75f}, false, "beside the lantern"},
        {{0.0f, 0.0f, 3.25f}, false, "next to the footbridge"},
        {{0.3f, 0.0f, 1.8f}, false, "the visitor's place beneath the footbridge"},
        {{0.0f, 0.0f, 5.25f}, false, "the quay's edge"},
    };
    for (const auto& c : cases) {
        const GridCellRef cell = grid.findCell(c.at, true, -1.0f);
        ASSERT_NE(cell, 0u) << c.what;
        // A reach of 3 spans 7 cells across and 7 rows, so a point is open only if it keeps three
        // cells from whatever breaks the ground.
        EXPECT_EQ(openAround(grid, cell, 3), c.open) << c.what;
    }
}

} // namespace
} // namespace kv::test
