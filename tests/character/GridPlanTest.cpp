// The grid writer's floor plans: mistakes named by their line, stacked
// levels drawn back layer by layer.
#include "character/GridPlans.h"

#include <gtest/gtest.h>

namespace kv::test {
namespace {

// Gives the plan parser faulty text and compares the whole error string, then builds a grid from a
// plan that parses, and last prints a built grid back as text. Parsing and building both report an
// empty string on success.
TEST(GridPlanTest, MistakesAreNamedByTheirLine)
{
    const struct {
        const char* plan;
        const char* error;
    } cases[] = {
        {"cell 0\nlevel 0\n.\n", "line 1: a cell size must be a number above 0"},
        {"level 0\n.\nfoo\n", "line 3: not a map line nor a statement: [foo]"},
        {"origin 1\n", "line 1: unknown statement [origin]"},
        {"# nothing\n", "the plan has no level"},
        {"level 0\ndamage link 0 0 1 1 300\n", "line 2: links are 16-bit numbers and side steps a byte"},
        {"level 0\ndamage rows\n", "line 2: damage takes rows N, cells ROW N, cellsize SIZE or link ROW INDEX PREV "
                                   "NEXT SIDES"},
    };
    for (const auto& c : cases) {
        tools::GridPlan plan;
        EXPECT_EQ(tools::parseGridPlan(c.plan, plan), c.error) << c.plan;
    }
    tools::GridPlan plan;
    // The parser takes this line, as its numbers are in range. Row 3 is looked for only when the
    // grid is built, so the message names row and index, not a line.
    ASSERT_EQ(tools::parseGridPlan("level 0\n.\ndamage link 3 0 -1 -1 0\n", plan), "");
    PathGrid grid;
    EXPECT_EQ(tools::buildPathGrid(plan, grid), "damage link names no cell: row 3 index 0");
}

TEST(GridPlanTest, AGridIsDrawnLayerByLayer)
{
    // The x is a cell and the dash is none: three cells at level 0 and one at level 3 make the 4
    // counted below. Layer 2 is filled up with dashes to the same two by two.
    const PathGrid grid = gridFromPlan("origin -1 2\nheights 0 3\nlevel 0\n.x\n-.\nlevel 3\n.\n");
    EXPECT_EQ(tools::printGrid(grid), "cell 1\norigin -1 2\nheights 0 3\n# 2 rows, 4 cells\n"
                                      "# layer 1\n.x\n-.\n# layer 2\n.-\n--\n");
}

} // namespace
} // namespace kv::test
