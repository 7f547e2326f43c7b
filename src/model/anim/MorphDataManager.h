// The lip-sync morph tracks of the animation core (.lip).
// KvMorphAnimationDataInstance is a stand-in until its subsystem brings the real reader.
#pragma once

#include "core/resource/RawResourceData.h"
#include "core/resource/ResourceDataManager.h"

namespace kv {

class KvMorphAnimationDataInstance final : public RawResourceData<KvMorphAnimationDataInstance> {};

class MorphDataManager final : public ResourceDataManager<KvMorphAnimationDataInstance, NO_PROGRESS_STAGE, NO_PROGRESS_STAGE> {
public:
    explicit MorphDataManager(ResourceContext& context) : ResourceDataManager(context, RESOURCE_MORPH, DATA_MORPHS) {}
};

} // namespace kv
