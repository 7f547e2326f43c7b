/*
 * Picks a model's own tracker map when one exists, otherwise the shared one, and loads it on first
 * use.
 */
#include "model/anim/AnimationTrackerMapManager.h"

#include "core/package/ResourceDB.h"

namespace kv {

std::string trackerMapName(const AnimationTrackerMapManager& maps, std::string_view modelName)
{
    // An entry already held settles the question without a package lookup.
    const bool ownMap = maps.find(modelName) != nullptr ||
                        maps.context().database.find(maps.type().headerExtension, modelName, maps.type().mask) !=
                            NO_PACKAGE_FILE;
    return ownMap ? std::string(modelName) : std::string(AnimationTrackerMapManager::DEFAULT_MAP);
}

const AnimationMapData* chooseTrackerMap(AnimationTrackerMapManager& maps, std::string_view modelName,
                                         std::string& mapName)
{
    // Set before anything can fail, so the caller has the name even with a null result. A model's
    // own map that fails to load is not replaced by the default.
    mapName = trackerMapName(maps, modelName);
    ResourceEntry* const entry = maps.findOrCreate(mapName, true);
    if (!entry)
        return nullptr;
    ResourceSlot& slot = entry->slot();
    if (!slot.has(SLOT_HEADER) && !slot.loadHeader(nullptr))
        return nullptr;
    if (!slot.has(SLOT_DATA) && !slot.loadData())
        return nullptr;
    return AnimationTrackerMapManager::dataOf(*entry);
}

} // namespace kv
