// The waypoints of the game core (.wp); they can be exported.
// WaypointDataInstance is a stand-in until its subsystem brings the real reader.
#pragma once

#include "core/resource/RawResourceData.h"
#include "core/resource/ResourceDataManager.h"

namespace kv {

class WaypointDataInstance final : public RawResourceData<WaypointDataInstance> {};

class WaypointDataManager final : public ResourceDataManager<WaypointDataInstance, NO_PROGRESS_STAGE, NO_PROGRESS_STAGE> {
public:
    explicit WaypointDataManager(ResourceContext& context) : ResourceDataManager(context, RESOURCE_WAYPOINTS, DATA_WAYPOINTS) {}

    [[nodiscard]] int32_t exportResource(DataStream& stream, const char* name) override
    {
        return exportHeader(stream, name, "waypoint");
    }
};

} // namespace kv
