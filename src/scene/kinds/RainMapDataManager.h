// The rain maps: .rain headers and .raindata data; the render core's shared
// objects own the manager (made by SceneKindFactory).
// KvRainMapData is a stand-in until its subsystem brings the real reader.
#pragma once

#include "core/resource/RawResourceData.h"
#include "core/resource/ResourceDataManager.h"

namespace kv {

class KvRainMapData final : public RawResourceData<KvRainMapData> {};

class RainMapDataManager final : public ResourceDataManager<KvRainMapData, NO_PROGRESS_STAGE, NO_PROGRESS_STAGE> {
public:
    explicit RainMapDataManager(ResourceContext& context) : ResourceDataManager(context, RESOURCE_RAIN_MAP, DATA_RAIN_MAPS) {}
};

} // namespace kv
