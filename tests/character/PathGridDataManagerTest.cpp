// The path-grid manager: its resource kind, and a scene's grid found by name
// in a package, usable once its file reads as a grid and not otherwise.
#include "character/GridPlans.h"
#include "character/PathGridDataManager.h"
#include "core/resource/ResourceContext.h"
#include "core/resource/ResourceEntry.h"
#include "core/thread/SpinLock.h"
#include "core/time/TimeCore.h"
#include "support/PackageGame.h"

#include <gtest/gtest.h>

#include <memory>

namespace kv::test {
namespace {

// Packs three grid files into a package, one good, one with a damaged row count and one of plain
// text, and asks the manager for each by name. findOrCreate gives the entry and usableGrid turns
// it into a grid, or into null if the file did not read as one. The package has to be built and
// opened before the context can use its database.
TEST(PathGridDataManagerTest, AGridIsUsableOnlyWhenItsFileReadsAsAGrid)
{
    PackageGame game {"[data#.pak]\n.grid >> files\n"};
    std::vector<uint8_t> bytes;
    ASSERT_EQ(tools::gridFileFromPlan("level 1\n...\n", bytes), "");
    game.loose("files/grid_quay.grid", std::string(bytes.begin(), bytes.end()));
    // The writer still reports success here: the damage is part of the plan, and only the reader
    // is meant to object to the -3 rows.
    ASSERT_EQ(tools::gridFileFromPlan("level 1\n...\ndamage rows -3\n", bytes), "");
    game.loose("files/grid_broken.grid", std::string(bytes.begin(), bytes.end()));
    game.loose("files/grid_text.grid", "cells");
    ASSERT_TRUE(game.build() && game.open());
    SpinLock loadingLock {5};
    TimeCore clocks;
    ResourceContext context {*game.db, loadingLock, clocks};
    PathGridDataManager grids(context);
    EXPECT_EQ(&grids.type(), &resourceType(RESOURCE_PATH_GRID));

    PathGrid* quay = PathGridDataManager::usableGrid(grids.findOrCreate("grid_quay", true));
    ASSERT_NE(quay, nullptr);
    EXPECT_EQ(quay->cellCount(), 3);
    EXPECT_EQ(PathGridDataManager::usableGrid(grids.findOrCreate("grid_quay", true)), quay) << "loaded once";
    EXPECT_EQ(PathGridDataManager::usableGrid(grids.findOrCreate("grid_broken", true)), nullptr);
    EXPECT_EQ(PathGridDataManager::usableGrid(grids.findOrCreate("grid_text", true)), nullptr);
    // No file of this name was packed. The caller needs no check of its own between the two calls,
    // since usableGrid takes null as well, as the next line shows.
    EXPECT_EQ(PathGridDataManager::usableGrid(grids.findOrCreate("grid_missing", true)), nullptr);
    EXPECT_EQ(PathGridDataManager::usableGrid(nullptr), nullptr);
}

} // namespace
} // namespace kv::test
