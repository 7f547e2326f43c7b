// The render objects every pass shares, kept together by the render core:
// the primitive batch, the sky dome's vertex stream and the rain maps.
#pragma once

#include "render/device/mesh/KvMeshStreamFormats.h"

#include <memory>

namespace kv {

class BatchTarget;
class DXPrimitiveBatch;
class RainMapDataManager;
struct ResourceContext;

class RenderSharedObjects {
public:
    // The batch starts without a device buffer.
    RenderSharedObjects(BatchTarget& target, ResourceContext& resources);
    // The rain maps' shared buffers first, then the sky dome (its buffer
    // unlocked and released), the batch and the rain maps.
    ~RenderSharedObjects();
    RenderSharedObjects(const RenderSharedObjects&) = delete;
    RenderSharedObjects& operator=(const RenderSharedObjects&) = delete;

    DXPrimitiveBatch& batch() { return *batch_; }
    KvMeshStream_KvMS_D& skyDome() { return *skyDome_; }
    RainMapDataManager& rainMaps() { return *rainMaps_; }

private:
    std::unique_ptr<DXPrimitiveBatch> batch_;
    std::unique_ptr<KvMeshStream_KvMS_D> skyDome_;
    std::unique_ptr<RainMapDataManager> rainMaps_;
};

} // namespace kv
