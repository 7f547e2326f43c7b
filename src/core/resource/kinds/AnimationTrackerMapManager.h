// The bone maps of the animation core (.amap).
// AnimationMapData is a stand-in until its subsystem brings the real reader.
#pragma once

#include "core/resource/RawResourceData.h"
#include "core/resource/ResourceDataManager.h"

namespace kv {

class AnimationMapData final : public RawResourceData<AnimationMapData> {};

class AnimationTrackerMapManager final : public ResourceDataManager<AnimationMapData, NO_PROGRESS_STAGE, NO_PROGRESS_STAGE> {
public:
    explicit AnimationTrackerMapManager(ResourceContext& context) : ResourceDataManager(context, RESOURCE_ANIM_MAP, DATA_ANIM_MAPS) {}
};

} // namespace kv
