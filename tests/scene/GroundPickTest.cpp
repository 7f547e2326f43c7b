// The ground under a ray, read from path grids the grid writer builds from
// floor plans: a walkable cell, a blocked one, a floor stacked above
// another, cells left of and behind the world's origin, and the rays that
// meet nothing (outside the grid, along the ground, from under it, upwards).
#include "character/PathGrid.h"
#include "kvgrid/GridPlan.h"
#include "scene/GroundPick.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kv {
namespace {

// Row 0 (z 0 to 1): columns 0-3, the last blocked; row 1 (z 1 to 2):
// columns 0-3 walkable; a deck at height 2 over column 1 of row 0.
constexpr const char* QUAY_PLAN = "level 0\n...x\n....\nlevel 2\n-.\n";
// Cells of half a metre from column -4 and row -2: x -2 to 0, z -1 to 0.
constexpr const char* WEST_PLAN = "cell 0.5\norigin -4 -2\nlevel 1\n.x..\n....\n";

struct GroundRay {
    const char* what;
    const char* plan;
    Vector3 origin;
    Vector3 direction;
    // Where the ray meets the floor, the centre of that cell, walkable.
    std::optional<Vector3> point;
    Vector3 centre;
    bool walkable;
};

const GroundRay GROUND_RAYS[] = {
    {"straight down onto a walkable cell", QUAY_PLAN, {2.25f, 5.0f, 0.75f}, {0.0f, -1.0f, 0.0f},
        Vector3{2.25f, 0.0f, 0.75f}, {2.5f, 0.0f, 0.5f}, true},
    {"slanting onto a walkable cell of the next row", QUAY_PLAN, {-2.0f, 4.0f, 1.5f}, {1.0f, -1.0f, 0.0f},
        Vector3{2.0f, 0.0f, 1.5f}, {2.5f, 0.0f, 1.5f}, true},
    {"onto a blocked cell", QUAY_PLAN, {3.5f, 5.0f, 0.5f}, {0.0f, -2.0f, 0.0f}, Vector3{3.5f, 0.0f, 0.5f},
        {3.5f, 0.0f, 0.5f}, false},
    {"onto the deck above the floor under it", QUAY_PLAN, {1.5f, 5.0f, 0.5f}, {0.0f, -1.0f, 0.0f},
        Vector3{1.5f, 2.0f, 0.5f}, {1.5f, 2.0f, 0.5f}, true},
    {"under the deck onto the floor beyond it", QUAY_PLAN, {1.2f, 1.0f, 0.5f}, {-1.0f, -1.0f, 0.0f},
        Vector3{0.2f, 0.0f, 0.5f}, {0.5f, 0.0f, 0.5f}, true},
    {"onto a cell left of and behind the origin", WEST_PLAN, {-1.75f, 3.0f, -0.25f}, {0.0f, -1.0f, 0.0f},
        Vector3{-1.75f, 1.0f, -0.25f}, {-1.75f, 1.0f, -0.25f}, true},
    {"onto a blocked cell behind the origin", WEST_PLAN, {-1.3f, 3.0f, -0.9f}, {0.0f, -1.0f, 0.0f},
        Vector3{-1.3f, 1.0f, -0.9f}, {-1.25f, 1.0f, -0.75f}, false},
    {"outside the grid", QUAY_PLAN, {10.0f, 5.0f, 10.0f}, {0.0f, -1.0f, 0.0f}, std::nullopt, {}, false},
    {"past the grid's last column", QUAY_PLAN, {4.5f, 5.0f, 0.5f}, {0.0f, -1.0f, 0.0f}, std::nullopt, {}, false},
    {"along the ground, level with it", QUAY_PLAN, {-1.0f, 0.0f, 0.5f}, {1.0f, 0.0f, 0.0f}, std::nullopt, {},
        false},
    {"along the ground, above it", QUAY_PLAN, {-1.0f, 0.5f, 0.5f}, {1.0f, 0.0f, 0.0f}, std::nullopt, {}, false},
    {"upwards from under the ground", QUAY_PLAN, {2.5f, -1.0f, 0.5f}, {0.0f, 1.0f, 0.0f}, std::nullopt, {},
        false},
    {"downwards from under the ground", QUAY_PLAN, {2.5f, -1.0f, 0.5f}, {0.0f, -1.0f, 0.0f}, std::nullopt, {},
        false},
    {"upwards from above the ground", QUAY_PLAN, {2.5f, 3.0f, 0.5f}, {0.0f, 1.0f, 0.0f}, std::nullopt, {},
        false},
    {"a direction of no length", QUAY_PLAN, {2.5f, 3.0f, 0.5f}, {0.0f, 0.0f, 0.0f}, std::nullopt, {}, false},
};

void expectGroundNear(const Vector3& actual, const Vector3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1.0e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1.0e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1.0e-4f) << what;
}

TEST(GroundPick, FindsTheFirstFloorARayComesDownOnto)
{
    for (const GroundRay& ray : GROUND_RAYS) {
        SCOPED_TRACE(ray.what);
        tools::GridPlan plan;
        ASSERT_EQ(tools::parseGridPlan(ray.plan, plan), "");
        PathGrid grid;
        ASSERT_EQ(tools::buildPathGrid(plan, grid), "");
        GroundHit hit;
        const bool found = pickGround(grid, ray.origin, ray.direction, hit);
        ASSERT_EQ(found, ray.point.has_value());
        if (!found)
            continue;
        expectGroundNear(hit.point, *ray.point, "the point met");
        expectGroundNear(hit.cellCentre, ray.centre, "the cell's centre");
        EXPECT_EQ(hit.walkable, ray.walkable);
        const PathGridCell* cell = grid.cellAt(hit.cell);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(!cell->blocked(), ray.walkable);
        Vector3 centre;
        ASSERT_TRUE(grid.cellPosition(hit.cell, centre));
        expectGroundNear(centre, ray.centre, "the cell's own position");
    }
}

TEST(GroundPick, AnEmptyGridHasNoGround)
{
    const PathGrid grid;
    GroundHit hit;
    EXPECT_FALSE(pickGround(grid, {0.5f, 5.0f, 0.5f}, {0.0f, -1.0f, 0.0f}, hit));
}

} // namespace
} // namespace kv
