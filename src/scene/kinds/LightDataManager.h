// The lights, a manager the render core owns (made by SceneKindFactory).
// The kind has no files: the scene code makes each entry's light at run time.
// KvLightData is a stand-in until its subsystem brings the real reader.
#pragma once

#include "core/resource/KvResourceManager.h"
#include "core/resource/RawResourceData.h"
#include "core/resource/ResourceKinds.h"

namespace kv {

class KvLightData final : public RawResourceData<KvLightData> {};

class LightDataManager final : public KvResourceManager<KvLightData, NO_PROGRESS_STAGE, NO_PROGRESS_STAGE> {
public:
    explicit LightDataManager(ResourceContext& context) : KvResourceManager(context, resourceType(RESOURCE_LIGHT)) {}
};

} // namespace kv
