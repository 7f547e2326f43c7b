// Vertex and pixel shaders made by a device from compiled shader-model-2
// token streams (the bytes are copied). Each shader has a serial number no
// other shader of the process shares, so backends can cache what they build
// from it without trusting addresses that a later shader may reuse.
#pragma once

#include "platform/gfx/GfxResource.h"
#include "platform/gfx/GfxResult.h"
#include "platform/gfx/shader/GfxShaderTypes.h"

#include <cstdint>
#include <span>
#include <vector>

namespace kv::platform {

class GfxShader : public GfxResource {
public:
    GfxShader(std::shared_ptr<GfxDeviceLink> link, GfxShaderStage stage, std::span<const uint8_t> bytecode);

    GfxShaderStage stage() const { return stage_; }
    // The token stream up to and including its end token.
    const std::vector<uint8_t>& bytecode() const { return bytecode_; }
    uint64_t serial() const { return serial_; }
    GfxPool pool() const override { return GFX_POOL_MANAGED; }

    // The program `bytecode` holds (up to its end token) when it is a valid
    // program of `stage` that the device model offers (shader model 2 at
    // most); GFX_ERR_INVALID_CALL otherwise.
    static GfxResult checkBytecode(std::span<const uint8_t> bytecode, GfxShaderStage stage,
        std::span<const uint8_t>* program);

private:
    GfxShaderStage stage_;
    std::vector<uint8_t> bytecode_;
    uint64_t serial_;
};

class GfxVertexShader : public GfxShader {
public:
    GfxVertexShader(std::shared_ptr<GfxDeviceLink> link, std::span<const uint8_t> bytecode)
        : GfxShader(std::move(link), GFX_SHADER_VERTEX, bytecode)
    {
    }
    GfxResourceType resourceType() const override { return GFX_RESOURCE_VERTEXSHADER; }
};

class GfxPixelShader : public GfxShader {
public:
    GfxPixelShader(std::shared_ptr<GfxDeviceLink> link, std::span<const uint8_t> bytecode)
        : GfxShader(std::move(link), GFX_SHADER_PIXEL, bytecode)
    {
    }
    GfxResourceType resourceType() const override { return GFX_RESOURCE_PIXELSHADER; }
};

} // namespace kv::platform
