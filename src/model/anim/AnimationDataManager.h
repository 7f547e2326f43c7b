// The animations of the animation core: .ani4 files with their .events
// beside them, read whole when an animation's header is first needed.
#pragma once

#include "core/resource/KvResourceManager.h"
#include "core/resource/ResourceKinds.h"
#include "model/anim/KvAnimData.h"

namespace kv {

class AnimationDataManager final : public KvResourceManager<KvAnimData, 4, 10> {
public:
    explicit AnimationDataManager(ResourceContext& context) : KvResourceManager(context, resourceType(RESOURCE_ANIMATION)) {}
};

} // namespace kv
