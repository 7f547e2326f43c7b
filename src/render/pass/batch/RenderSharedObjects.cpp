/*
 * Builds the shared render objects and takes them down in a fixed order, sky dome, batch, rain
 * maps, where plain member destruction would have started with the rain maps.
 */
#include "render/pass/batch/RenderSharedObjects.h"

#include "core/resource/ResourceManagerCore.h"
#include "render/pass/batch/DXPrimitiveBatch.h"

#include <utility>

namespace kv {

RenderSharedObjects::RenderSharedObjects(BatchTarget& target, std::unique_ptr<ResourceManagerCore> rainMaps,
    DataManager& rainMapData)
    : batch_(std::make_unique<DXPrimitiveBatch>(target))
    , skyDome_(std::make_unique<SkyDome>())
    , rainMaps_(std::move(rainMaps))
    , rainMapData_(rainMapData)
{
}

RenderSharedObjects::~RenderSharedObjects()
{
    skyDome_->release();
    skyDome_.reset();
    batch_->releaseBuffer();
    batch_.reset();
    rainMaps_.reset();
}

} // namespace kv
