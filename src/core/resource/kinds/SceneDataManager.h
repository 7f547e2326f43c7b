// The scene data of the render core (.ms4).
// KvSceneDataInstance is a stand-in until its subsystem brings the real reader.
#pragma once

#include "core/resource/KvResourceManager.h"
#include "core/resource/RawResourceData.h"
#include "core/resource/ResourceKinds.h"

namespace kv {

class KvSceneDataInstance final : public RawResourceData<KvSceneDataInstance> {};

class SceneDataManager final : public KvResourceManager<KvSceneDataInstance, NO_PROGRESS_STAGE, NO_PROGRESS_STAGE> {
public:
    explicit SceneDataManager(ResourceContext& context) : KvResourceManager(context, resourceType(RESOURCE_SCENE)) {}
};

} // namespace kv
