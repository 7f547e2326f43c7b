#include "render/pass/batch/RenderSharedObjects.h"

#include "core/resource/ResourceManagerCore.h"
#include "render/pass/batch/DXPrimitiveBatch.h"

#include <utility>

namespace kv {

RenderSharedObjects::RenderSharedObjects(BatchTarget& target, std::unique_ptr<ResourceManagerCore> rainMaps,
    DataManager& rainMapData)
    : batch_(std::make_unique<DXPrimitiveBatch>(target))
    , skyDome_(std::make_unique<KvMeshStream_KvMS_D>())
    , rainMaps_(std::move(rainMaps))
    , rainMapData_(rainMapData)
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
