#include "render/pass/batch/RenderSharedObjects.h"

#include "core/resource/kinds/RainMapDataManager.h"
#include "render/pass/batch/DXPrimitiveBatch.h"

namespace kv {

RenderSharedObjects::RenderSharedObjects(BatchTarget& target, ResourceContext& resources)
    : batch_(std::make_unique<DXPrimitiveBatch>(target))
    , skyDome_(std::make_unique<KvMeshStream_KvMS_D>())
    , rainMaps_(std::make_unique<RainMapDataManager>(resources))
{
}

RenderSharedObjects::~RenderSharedObjects()
{
    (void)skyDome_->releaseBuffer(); // a dome never drawn has none
    skyDome_.reset();
    batch_->releaseBuffer();
    batch_.reset();
    rainMaps_.reset();
}

} // namespace kv
