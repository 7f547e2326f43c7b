// A light's saved record as a save file holds it: read into a light made
// for loading over a point light's data, rebuilt and written again.
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "core/package/ResourceDB.h"
#include "core/path/PathTable.h"
#include "core/thread/SpinLock.h"
#include "core/time/TimeCore.h"
#include "scene/Light.h"
#include "scene/kinds/LightDataManager.h"
#include "scene/light/KvLightPoint.h"

#include <memory>

namespace kv::fuzz {

namespace {

// The order of the members matters: the database takes the paths, the context takes the database,
// lock and clocks, and the light manager takes the context, each built before its user and
// destroyed after it.
struct SavedLightGame {
    PathTable paths;
    ResourceDB database {paths};
    SpinLock loadingLock {5};
    TimeCore clocks;
    ResourceContext context {database, loadingLock, clocks};
    LightDataManager lights {context};
    ResourceEntry* entry = nullptr;

    SavedLightGame()
    {
        KvLight_POINT stored;
        stored.setRadius(3.0f);
        entry = lights.adoptLight("lighthouse.lamp", stored);
    }
};

} // namespace

void fuzzSavedLight(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    SavedLightGame game;
    if (!game.entry)
        return;
    // The seed maker passes a name and false here; this light is made for loading and gets its
    // state from the record.
    std::unique_ptr<Light> light = Light::create(*game.entry, "", 1, true);
    if (!light || light->read(stream) < 0)
        return;
    (void)light->validate();
    // Rebuilt only after the read, so that it works from the restored state.
    light->rebuild(*light->data());
    MemoryStream again;
    (void)light->write(again);
}

int32_t writeSavedLightSeed(DataStream& out)
{
    SavedLightGame game;
    if (!game.entry)
        return -1;
    std::unique_ptr<Light> light = Light::create(*game.entry, "lamp", 1, false);
    PoseMatrix placement = PoseMatrix::translation({1.0f, 4.0f, -2.0f});
    // This axis has length 2, so the seed's placement carries a scale and not just a rotation.
    placement.rotation.row[1] = {0.0f, 2.0f, 0.0f};
    light->place(placement);
    // Placed and rebuilt before writing, in that order, so the record describes a light already in
    // use.
    light->rebuild(*light->data());
    return light->write(out);
}

} // namespace kv::fuzz
