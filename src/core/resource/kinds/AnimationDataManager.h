// The animations of the animation core (.ani4, with .events beside them).
// KvAnimData is a stand-in until its subsystem brings the real reader.
#pragma once

#include "core/resource/KvResourceManager.h"
#include "core/resource/RawResourceData.h"
#include "core/resource/ResourceKinds.h"

namespace kv {

class KvAnimData final : public RawResourceData<KvAnimData> {};

class AnimationDataManager final : public KvResourceManager<KvAnimData, 4, 10> {
public:
    explicit AnimationDataManager(ResourceContext& context) : KvResourceManager(context, resourceType(RESOURCE_ANIMATION)) {}
};

} // namespace kv
