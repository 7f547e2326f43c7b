// Path grids drawn as floor plans (kvgrid's plan text), packed as the game
// packs them, and the path-grid data manager that finds them: a path
// object's resource as a scene gives it.
#pragma once

#include "character/PathGridDataManager.h"
#include "core/resource/ResourceContext.h"
#include "core/resource/ResourceEntry.h"
#include "core/thread/SpinLock.h"
#include "core/time/TimeCore.h"
#include "kvgrid/GridPlan.h"
#include "support/PackageGame.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kv::test {

struct PathObjectGame {
    PackageGame game {"[data#.pak]\n.grid >> files\n"};
    SpinLock loadingLock {5};
    TimeCore clocks;
    std::unique_ptr<ResourceContext> context;
    std::unique_ptr<PathGridDataManager> grids;

    // Each plan becomes "<name>.grid"; false (with the reason added to the
    // test's failures) when a plan or the package fails.
    bool start(const std::map<std::string, std::string>& plans)
    {
        for (const auto& [name, plan] : plans) {
            std::vector<uint8_t> bytes;
            const std::string wrong = tools::gridFileFromPlan(plan, bytes);
            if (!wrong.empty()) {
                ADD_FAILURE() << name << ": " << wrong;
                return false;
            }
            game.loose("files/" + name + ".grid", std::string(bytes.begin(), bytes.end()));
        }
        if (!game.build() || !game.open())
            return false;
        context = std::make_unique<ResourceContext>(ResourceContext {*game.db, loadingLock, clocks});
        grids = std::make_unique<PathGridDataManager>(*context);
        return true;
    }
    ResourceEntry* entry(const std::string& name) { return grids->findOrCreate(name, true); }
    PathGrid* grid(const std::string& name) { return PathGridDataManager::usableGrid(entry(name)); }
};

// A plan of one level at height 0: `rows` lines of `columns` walkable cells
// of size 1, the first at world column and row 0.
inline std::string openFloorPlan(int32_t columns, int32_t rows)
{
    std::string plan = "cell 1\norigin 0 0\nlevel 0\n";
    for (int32_t r = 0; r < rows; ++r)
        plan += std::string(static_cast<size_t>(columns), '.') + "\n";
    return plan;
}

} // namespace kv::test
