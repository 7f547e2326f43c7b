// The light records stored with a scene's data (.ms4): read into lights of
// this layer when the engine core's scene data reader hands them up, kept
// in file order while the data is loaded, and made into the light data
// entries, one per record named "<scene>.<id>", that the scene's lights are
// made from.
#pragma once

#include "core/resource/kinds/SceneLightBlock.h"
#include "scene/light/KvLight.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class KvSceneDataInstance;
class LightDataManager;

class SceneLights final : public SceneLightBlock {
public:
    size_t count() const override { return lights.size(); }
    [[nodiscard]] int32_t write(DataStream& stream) const override;

    // The reader installed for the scene data: `count` records in a row. A
    // record that is not a light record, is cut or holds a name over 127
    // characters ends the read (-1 or its result, logged).
    [[nodiscard]] static int32_t read(DataStream& stream, int32_t count, std::unique_ptr<SceneLightBlock>& out);

    // Makes the light data entry of each record in `manager`, named after
    // `resourceName`: an entry that already holds a light keeps it. An entry
    // that cannot be made or hold the record is reported ("Load failed",
    // then "Can't load scene [%s] light [%i:%s]") and the rest are still
    // made; false when any failed. The data are used only once: a second
    // call makes nothing and answers the first call's result.
    bool makeResources(std::string_view resourceName, LightDataManager* manager);

    std::vector<std::unique_ptr<KvLight>> lights;

private:
    bool made_ = false;
    bool madeAll_ = true;
};

// The name of the light data entry, and of the scene's light, that a scene's
// light record gives: the scene's name, "." and the record's id.
[[nodiscard]] std::string sceneLightName(std::string_view sceneName, std::string_view id);

// Lets the scene data reader read light records; every reader of scene data
// installs it before it loads (installing twice is harmless).
void installSceneLightReader();

// The light records of loaded scene data; null when it holds none.
[[nodiscard]] SceneLights* sceneLightsOf(KvSceneDataInstance& data);
[[nodiscard]] const SceneLights* sceneLightsOf(const KvSceneDataInstance& data);

} // namespace kv
