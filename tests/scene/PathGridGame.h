// The path grid "grid_harbour" of the test scene "harbour", in a package,
// with the path-grid data manager that finds it. The grid is made from a
// floor plan by the grid writer; without a plan the file holds bytes that
// are no grid.
#pragma once

#include "character/PathGridDataManager.h"
#include "core/resource/ResourceContext.h"
#include "core/thread/SpinLock.h"
#include "core/time/TimeCore.h"
#include "kvgrid/GridPlan.h"
#include "support/PackageGame.h"

#include <memory>
#include <string>

namespace kv::test {

// Four walkable cells.
inline constexpr const char* SMALL_GRID_PLAN = "level 0\n..\n..\n";

struct PathGridGame {
    PackageGame game{"[data#.pak]\n.grid >> files\n"};
    SpinLock loadingLock{5};
    TimeCore clocks;
    std::unique_ptr<ResourceContext> context;
    std::unique_ptr<PathGridDataManager> grids;

    bool start(const std::string& plan = SMALL_GRID_PLAN)
    {
        std::string bytes = "cells";
        if (!plan.empty()) {
            std::vector<uint8_t> file;
            if (!tools::gridFileFromPlan(plan, file).empty())
                return false;
            bytes.assign(file.begin(), file.end());
        }
        game.loose("files/grid_harbour.grid", bytes);
        if (!game.build() || !game.open())
            return false;
        context = std::make_unique<ResourceContext>(ResourceContext{*game.db, loadingLock, clocks});
        grids = std::make_unique<PathGridDataManager>(*context);
        return true;
    }
};

} // namespace kv::test
