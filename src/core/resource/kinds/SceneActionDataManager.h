// The screen actions of the game core (.as); they can be exported.
// KvSceneActionData is a stand-in until its subsystem brings the real reader.
#pragma once

#include "core/resource/RawResourceData.h"
#include "core/resource/ResourceDataManager.h"

namespace kv {

class KvSceneActionData final : public RawResourceData<KvSceneActionData> {};

class SceneActionDataManager final : public ResourceDataManager<KvSceneActionData, NO_PROGRESS_STAGE, NO_PROGRESS_STAGE> {
public:
    explicit SceneActionDataManager(ResourceContext& context) : ResourceDataManager(context, RESOURCE_SCENE_ACTIONS, DATA_SCENE_ACTIONS) {}

    [[nodiscard]] int32_t exportResource(DataStream& stream, const char* name) override
    {
        return exportHeader(stream, name, "screen actions");
    }
};

} // namespace kv
