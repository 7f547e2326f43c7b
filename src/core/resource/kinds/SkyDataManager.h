// The sky colour tables of the game core (.sky).
// KvSkyDataInstance is a stand-in until its subsystem brings the real reader.
#pragma once

#include "core/resource/RawResourceData.h"
#include "core/resource/ResourceDataManager.h"

namespace kv {

class KvSkyDataInstance final : public RawResourceData<KvSkyDataInstance> {};

class SkyDataManager final : public ResourceDataManager<KvSkyDataInstance, NO_PROGRESS_STAGE, NO_PROGRESS_STAGE> {
public:
    explicit SkyDataManager(ResourceContext& context) : ResourceDataManager(context, RESOURCE_SKY, DATA_SKIES) {}
};

} // namespace kv
