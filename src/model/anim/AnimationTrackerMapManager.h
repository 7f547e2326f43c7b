// The tracker maps of the animation core (.amap), read whole with their
// header, and the choice of a model's map.
#pragma once

#include "core/resource/ResourceDataManager.h"
#include "model/anim/AnimationMapData.h"

#include <string>
#include <string_view>

namespace kv {

class AnimationTrackerMapManager final
    : public ResourceDataManager<AnimationMapData, NO_PROGRESS_STAGE, NO_PROGRESS_STAGE> {
public:
    static constexpr const char* DEFAULT_MAP = "default";

    explicit AnimationTrackerMapManager(ResourceContext& context)
        : ResourceDataManager(context, RESOURCE_ANIM_MAP, DATA_ANIM_MAPS)
    {
    }
};

// The name of the map a model uses: the model resource's own name when the
// manager holds an entry of it or the packages an .amap file of it, else
// "default".
std::string trackerMapName(const AnimationTrackerMapManager& maps, std::string_view modelName);

// The model's map (found or created, its data loaded on demand), or null
// when it cannot be loaded; `mapName` receives the map's name for messages.
const AnimationMapData* chooseTrackerMap(AnimationTrackerMapManager& maps, std::string_view modelName,
                                         std::string& mapName);

} // namespace kv
