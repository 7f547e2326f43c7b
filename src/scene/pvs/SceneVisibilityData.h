// The visibility areas and portals of a scene's data file, read by the
// scene layer for the engine core's scene data reader.
#pragma once

#include "core/resource/kinds/SceneVisibilityBlock.h"
#include "scene/pvs/ScenePVS.h"

namespace kv {

class KvSceneDataInstance;

class SceneVisibilityData final : public SceneVisibilityBlock {
public:
    [[nodiscard]] int32_t write(DataStream& stream) const override { return pvs.writeAreasAndPortals(stream); }
    [[nodiscard]] static int32_t read(DataStream& stream, std::unique_ptr<SceneVisibilityBlock>& out);

    // Areas and portals only; nothing registers here.
    ScenePVS pvs;
};

// Lets the scene data reader read areas and portals.
void installSceneVisibilityReader();
// The data's areas and portals; null when it has none.
const ScenePVS* sceneVisibilityOf(const KvSceneDataInstance& data);

} // namespace kv
