// The waypoint sets of the scenes (.wp), one manager owned by the game core.
// A scene holds a reference to its set by name; the set is read on first
// use and shared. Sets export as their text form, and the importer compiles
// a text source (.txt) into the compiled form in memory; the release engine
// writes no data files, so it refuses before the destination is touched
// and a compiled file already there stays whole.
#pragma once

#include "core/resource/ResourceDataManager.h"
#include "scene/waypoint/WaypointDataInstance.h"
#include "scene/waypoint/WaypointDataRef.h"

#include <memory>
#include <string>

namespace kv {

class WaypointDataManager final
    : public ResourceDataManager<WaypointDataInstance, NO_PROGRESS_STAGE, NO_PROGRESS_STAGE> {
public:
    explicit WaypointDataManager(ResourceContext& context) : ResourceDataManager(context, RESOURCE_WAYPOINTS, DATA_WAYPOINTS) {}

    // The named set as text; -1 after "Can't export to file waypoint resource
    // [%s]" when it cannot be loaded.
    [[nodiscard]] int32_t exportResource(DataStream& stream, const char* name) override;
    // Compiles a text source; a source named like "scene#01.txt" is passed
    // over and succeeds. False, reported, for every failure, and for the
    // refused write of the destination.
    [[nodiscard]] bool importSource(const char* sourcePath, const char* destinationPath);
    [[nodiscard]]
    bool compile(const std::string& sourcePath, const std::string& targetPath, const std::string& name) override;
    // Deallocates the allocated sets, then releases and deletes every set
    // and every entry.
    void releaseAll() override;

    // A new reference to the entry's set for `owner`; an entry whose file is
    // missing or broken is reported first and referenced all the same.
    std::unique_ptr<WaypointDataRef> createReference(ResourceEntry& entry, int32_t owner);
};

} // namespace kv
