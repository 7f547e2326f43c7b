// The physics surface table of the physics core (.mat). A stand-in until
// the physics subsystem brings the table: nothing to preload or release.
#pragma once

#include "core/resource/DataManager.h"

namespace kv {

class SurfaceDataManager final : public DataManager {
public:
    explicit SurfaceDataManager(ResourceContext& context) : DataManager(context, dataManagerInfo(DATA_SURFACES)) {}

    bool preload() override { return true; }
    void releaseAll() override {}
};

} // namespace kv
