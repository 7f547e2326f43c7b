// The rain maps: .rain headers and .raindata data; the render core's shared
// objects own the manager (made by SceneKindFactory).
#pragma once

#include "core/resource/ResourceDataManager.h"
#include "scene/kinds/KvRainMapData.h"

#include <string>

namespace kv {

class RainMapDataManager final : public ResourceDataManager<KvRainMapData, NO_PROGRESS_STAGE, NO_PROGRESS_STAGE> {
public:
    explicit RainMapDataManager(ResourceContext& context) : ResourceDataManager(context, RESOURCE_RAIN_MAP, DATA_RAIN_MAPS) {}

    // Makes the default header of `name` without reading the source, then
    // refuses to write it: rain setups ship in the packages, and a header
    // already at the target stays whole.
    [[nodiscard]]
    bool compile(const std::string& sourcePath, const std::string& targetPath, const std::string& name) override;
};

} // namespace kv
