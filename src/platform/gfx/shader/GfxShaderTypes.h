// The vocabulary of shader programs: which stage a program runs in, and the
// register sets, classes and types a compiled program's constant table uses.
// Numeric values are those stored in the tables, so they stay fixed.
#pragma once

#include <cstdint>

namespace kv::platform {

enum GfxShaderStage : int32_t {
    GFX_SHADER_VERTEX = 0,
    GFX_SHADER_PIXEL = 1,
};

inline constexpr int32_t GFX_SHADER_STAGE_COUNT = 2;

enum GfxRegisterSet : uint16_t {
    GFX_REGISTER_BOOL = 0,
    GFX_REGISTER_INT4 = 1,
    GFX_REGISTER_FLOAT4 = 2,
    GFX_REGISTER_SAMPLER = 3,
};

enum GfxParameterClass : uint16_t {
    GFX_CLASS_SCALAR = 0,
    GFX_CLASS_VECTOR = 1,
    GFX_CLASS_MATRIX_ROWS = 2,
    GFX_CLASS_MATRIX_COLUMNS = 3,
    GFX_CLASS_OBJECT = 4,
    GFX_CLASS_STRUCT = 5,
};

enum GfxParameterType : uint16_t {
    GFX_TYPE_VOID = 0,
    GFX_TYPE_BOOL = 1,
    GFX_TYPE_INT = 2,
    GFX_TYPE_FLOAT = 3,
    GFX_TYPE_STRING = 4,
    GFX_TYPE_TEXTURE = 5,
    GFX_TYPE_TEXTURE1D = 6,
    GFX_TYPE_TEXTURE2D = 7,
    GFX_TYPE_TEXTURE3D = 8,
    GFX_TYPE_TEXTURECUBE = 9,
    GFX_TYPE_SAMPLER = 10,
    GFX_TYPE_SAMPLER1D = 11,
    GFX_TYPE_SAMPLER2D = 12,
    GFX_TYPE_SAMPLER3D = 13,
    GFX_TYPE_SAMPLERCUBE = 14,
};

// Register files of the device, per stage. Shader model 2 programs address
// fewer, but the device accepts what shader model 3 would.
inline constexpr int32_t GFX_VERTEX_FLOAT_CONSTANTS = 256;
inline constexpr int32_t GFX_PIXEL_FLOAT_CONSTANTS = 224;
inline constexpr int32_t GFX_INT_CONSTANTS = 16;
inline constexpr int32_t GFX_BOOL_CONSTANTS = 16;

inline constexpr int32_t gfxFloatConstantCount(GfxShaderStage stage)
{
    return stage == GFX_SHADER_VERTEX ? GFX_VERTEX_FLOAT_CONSTANTS : GFX_PIXEL_FLOAT_CONSTANTS;
}

} // namespace kv::platform
