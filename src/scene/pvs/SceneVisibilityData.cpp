/*
 * Lets the scene data reader parse areas and portals through a function installed at run time,
 * then hands them back from the finished scene data as a ScenePVS.
 */
#include "scene/pvs/SceneVisibilityData.h"

#include "core/resource/kinds/KvSceneDataInstance.h"

namespace kv {

int32_t SceneVisibilityData::read(DataStream& stream, std::unique_ptr<SceneVisibilityBlock>& out)
{
    auto block = std::make_unique<SceneVisibilityData>();
    const int32_t result = block->pvs.readAreasAndPortals(stream);
    if (result < 0) {
        out.reset();
        return result;
    }
    out = std::move(block);
    return result;
}

void installSceneVisibilityReader()
{
    setSceneVisibilityBlockReader(&SceneVisibilityData::read);
}

const ScenePVS* sceneVisibilityOf(const KvSceneDataInstance& data)
{
    // A missing block and a block of another type both give null here.
    const auto* block = dynamic_cast<const SceneVisibilityData*>(data.visibility.get());
    return block != nullptr ? &block->pvs : nullptr;
}

} // namespace kv
