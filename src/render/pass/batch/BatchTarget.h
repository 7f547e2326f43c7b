// What the primitive batch draws through: the device its buffer is made on,
// the state cache and the shader core its stages are set in, and the
// renderer's per-draw commit. The render core is the one target of the game;
// tests give their own on a null device.
#pragma once

#include "render/device/mesh/BufferDevice.h"

#include <cstdint>

namespace kv {

class DeviceStateCache;
class ShaderCore;
class TextureRef;

class BatchTarget {
public:
    virtual ~BatchTarget() = default;
    // The device the batch's buffer is made on; its device is null when there is none.
    virtual BufferDevice batchBufferDevice() = 0;
    virtual DeviceStateCache& stateCache() = 0;
    virtual ShaderCore& shaders() = 0;
    // The shader state block's modes into the cache, the current programs
    // bound, the cache committed. `shaderDraw`: a draw with shader programs.
    virtual void commitForDraw(bool shaderDraw) = 0;
    // The reference's current texture and sampler states on one stage.
    virtual void bindTexture(TextureRef& texture, int32_t stage) = 0;
};

} // namespace kv
