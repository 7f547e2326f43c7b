// Where shader constant writes go: the device's register files, or a plain
// register file in tests and tools. Counts are registers (four values each
// for float and int registers, one value for bool registers); a write that
// would reach outside the stage's file is refused whole and answers false.
#pragma once

#include "platform/gfx/shader/GfxShaderTypes.h"

#include <cstdint>

namespace kv::platform {

class GfxConstantSink {
public:
    virtual ~GfxConstantSink() = default;

    virtual bool setFloatConstants(GfxShaderStage stage, int32_t start, const float* values, int32_t count) = 0;
    virtual bool setIntConstants(GfxShaderStage stage, int32_t start, const int32_t* values, int32_t count) = 0;
    virtual bool setBoolConstants(GfxShaderStage stage, int32_t start, const int32_t* values, int32_t count) = 0;

protected:
    GfxConstantSink() = default;
    GfxConstantSink(const GfxConstantSink&) = default;
    GfxConstantSink& operator=(const GfxConstantSink&) = default;
};

} // namespace kv::platform
