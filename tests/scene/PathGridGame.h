// The path grid "grid_harbour" of the test scene "harbour", in a package,
// with the path-grid data manager that finds it.
#pragma once

#include "core/resource/ResourceContext.h"
#include "core/resource/kinds/PathGridDataManager.h"
#include "core/thread/SpinLock.h"
#include "core/time/TimeCore.h"
#include "support/PackageGame.h"

#include <memory>

namespace kv::test {

struct PathGridGame {
    PackageGame game{"[data#.pak]\n.grid >> files\n"};
    SpinLock loadingLock{5};
    TimeCore clocks;
    std::unique_ptr<ResourceContext> context;
    std::unique_ptr<PathGridDataManager> grids;

    bool start()
    {
        game.loose("files/grid_harbour.grid", "cells");
        if (!game.build() || !game.open())
            return false;
        context = std::make_unique<ResourceContext>(ResourceContext{*game.db, loadingLock, clocks});
        grids = std::make_unique<PathGridDataManager>(*context);
        return true;
    }
};

} // namespace kv::test
