// Lets a constant table write through a device's constant setters: the
// renderer sets constants by name, the device takes registers.
#pragma once

#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/shader/GfxConstantSink.h"

namespace kv::platform {

// Forwards a constant table's register writes to the graphics device, choosing the vertex or pixel
// shader setter by the stage given with each call. Start, values and count pass through unchanged,
// and the device's result becomes the bool that the writer sees.
class GfxDeviceConstantSink final : public GfxConstantSink {
public:
    explicit GfxDeviceConstantSink(GfxDevice& device) : device_(device) {}

    bool setFloatConstants(GfxShaderStage stage, int32_t start, const float* values, int32_t count) override
    {
        // A refusal has to reach the caller: GfxFloatBlock::write answers false by writing the run
        // again one register at a time.
        return gfxSucceeded(stage == GFX_SHADER_VERTEX ? device_.setVertexShaderConstantF(start, values, count)
                                                       : device_.setPixelShaderConstantF(start, values, count));
    }
    bool setIntConstants(GfxShaderStage stage, int32_t start, const int32_t* values, int32_t count) override
    {
        return gfxSucceeded(stage == GFX_SHADER_VERTEX ? device_.setVertexShaderConstantI(start, values, count)
                                                       : device_.setPixelShaderConstantI(start, values, count));
    }
    bool setBoolConstants(GfxShaderStage stage, int32_t start, const int32_t* values, int32_t count) override
    {
        return gfxSucceeded(stage == GFX_SHADER_VERTEX ? device_.setVertexShaderConstantB(start, values, count)
                                                       : device_.setPixelShaderConstantB(start, values, count));
    }

private:
    // Borrowed, not owned, so the device must outlive the sink.
    GfxDevice& device_;
};

} // namespace kv::platform
