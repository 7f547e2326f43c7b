// The render objects every pass shares, kept together by the render core:
// the primitive batch, the sky dome and the rain maps.
#pragma once

#include "render/pass/sky/SkyDome.h"

#include <memory>

namespace kv {

class BatchTarget;
class DXPrimitiveBatch;
class DataManager;
class ResourceManagerCore;

class RenderSharedObjects {
public:
    // The batch starts without a device buffer. `rainMaps` is the rain
    // maps' manager, `rainMapData` its data-manager face.
    RenderSharedObjects(BatchTarget& target, std::unique_ptr<ResourceManagerCore> rainMaps, DataManager& rainMapData);
    // The rain maps' shared buffers first, then the sky dome (its buffers
    // unlocked and released), the batch and the rain maps.
    ~RenderSharedObjects();
    RenderSharedObjects(const RenderSharedObjects&) = delete;
    RenderSharedObjects& operator=(const RenderSharedObjects&) = delete;

    DXPrimitiveBatch& batch() { return *batch_; }
    SkyDome& skyDome() { return *skyDome_; }
    ResourceManagerCore& rainMaps() { return *rainMaps_; }
    DataManager& rainMapData() { return rainMapData_; }

private:
    std::unique_ptr<DXPrimitiveBatch> batch_;
    std::unique_ptr<SkyDome> skyDome_;
    std::unique_ptr<ResourceManagerCore> rainMaps_;
    DataManager& rainMapData_;
};

} // namespace kv
