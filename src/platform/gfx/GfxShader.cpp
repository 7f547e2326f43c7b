/*
 * Validates compiled shader streams and builds shader objects, each with its own copy of the bytes
 * and a serial.
 */
#include "platform/gfx/GfxShader.h"

#include "platform/gfx/shader/GfxShaderBytecode.h"

#include <atomic>

namespace kv::platform {

namespace {

// Counts from 1, so the first shader doesn't get serial 0.
std::atomic<uint64_t> nextSerial {1};

} // namespace

GfxShader::GfxShader(std::shared_ptr<GfxDeviceLink> link, GfxShaderStage stage, std::span<const uint8_t> bytecode)
    : GfxResource(std::move(link)), stage_(stage), bytecode_(bytecode.begin(), bytecode.end()),
      serial_(nextSerial.fetch_add(1))
{
}

// On success `program` is a view into the caller's bytes, not a copy; on failure it is empty.
GfxResult GfxShader::checkBytecode(std::span<const uint8_t> bytecode, GfxShaderStage stage,
    std::span<const uint8_t>* program)
{
    *program = {};
    const GfxShaderBytecode code(bytecode);
    // Any failed test yields 0, so one check covers them all.
    const size_t size = code.valid() && code.stage() == stage && code.majorVersion() <= 2 ? code.programSize() : 0;
    if (size == 0) {
        return GFX_ERR_INVALID_CALL;
    }
    *program = bytecode.first(size);
    return GFX_OK;
}

} // namespace kv::platform
