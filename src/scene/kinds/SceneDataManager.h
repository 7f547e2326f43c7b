// The scene data (.ms4), a manager the render core owns (made by
// SceneKindFactory).
#pragma once

#include "core/resource/KvResourceManager.h"
#include "core/resource/ResourceKinds.h"
#include "core/resource/kinds/KvSceneDataInstance.h"

namespace kv {

class SceneDataManager final : public KvResourceManager<KvSceneDataInstance, NO_PROGRESS_STAGE, NO_PROGRESS_STAGE> {
public:
    explicit SceneDataManager(ResourceContext& context) : KvResourceManager(context, resourceType(RESOURCE_SCENE)) {}
};

} // namespace kv
