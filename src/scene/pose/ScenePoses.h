// The poses stored with a scene's data (.ms4): the binary pose records the
// engine core's scene data reader hands up, read into poses of this layer's
// family and kept, in file order, while the data is loaded.
#pragma once

#include "core/resource/kinds/ScenePoseBlock.h"
#include "scene/pose/KvPose.h"

#include <memory>
#include <vector>

namespace kv {

class KvSceneDataInstance;

class ScenePoses final : public ScenePoseBlock {
public:
    size_t count() const override { return poses.size(); }
    [[nodiscard]] int32_t write(DataStream& stream) const override;

    // The reader installed for the scene data: `count` records in a row.
    // A record that is not a pose record, is cut or is refused by the pose
    // family ends the read (-1 or its result, logged).
    [[nodiscard]] static int32_t read(DataStream& stream, int32_t count, std::unique_ptr<ScenePoseBlock>& out);

    std::vector<std::unique_ptr<KvPose>> poses;
};

// Lets the scene data reader read poses; every reader of scene data installs
// it before it loads (installing twice is harmless).
void installScenePoseReader();

// The poses of loaded scene data; null when it holds none.
[[nodiscard]] const ScenePoses* scenePosesOf(const KvSceneDataInstance& data);

} // namespace kv
