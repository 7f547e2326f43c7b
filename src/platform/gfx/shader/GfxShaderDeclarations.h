// The constants a shader assembly source declares for its constant table.
// Assembly has no declarations of its own, so sources carry them in comment
// lines that start with "//!", in the shape of high-level declarations:
//
//   //! float4x4 mWorldViewProjection : c0
//   //! row_major float4x3 mBones[60] : c8
//   //! float3 vLightDirection : c4
//   //! sampler2D sDiffuseMap : s0
//   //! bool bUseFog : b0
//   //! int4 iLoop : i0
//   //! float4x4 mClipped : c12[3]
//   //! struct { float4 color; float weight; } light[2] : c20
//
// Types are bool, int and float with an optional size N or NxM (rows by
// columns, up to 4), sampler, sampler1D, sampler2D, sampler3D and
// samplerCUBE, and one level of struct. Matrices are column_major unless
// row_major is written. The register letter picks the register set (c float,
// i int, b bool, s sampler); the count in brackets overrides the registers
// the shape would take.
#pragma once

#include "platform/gfx/shader/GfxShaderTypes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv::platform {

struct GfxShaderDeclaredType {
    GfxParameterClass parameterClass = GFX_CLASS_SCALAR;
    GfxParameterType type = GFX_TYPE_FLOAT;
    int32_t rows = 1;
    int32_t columns = 1;
    int32_t elements = 1;
};

struct GfxShaderDeclaredMember {
    std::string name;
    GfxShaderDeclaredType type;
};

struct GfxShaderDeclaration {
    std::string name;
    GfxShaderDeclaredType type;
    std::vector<GfxShaderDeclaredMember> members; // a struct's members, in order
    GfxRegisterSet registerSet = GFX_REGISTER_FLOAT4;
    int32_t registerIndex = 0;
    int32_t registerCount = 0;
};

class GfxShaderDeclarations {
public:
    static constexpr std::string_view PREFIX = "//!";

    // Reads every declaration line of `source`. False, with `error` naming
    // the line, at the first line that does not parse.
    [[nodiscard]]
    static bool parse(std::string_view source, std::vector<GfxShaderDeclaration>* declarations, std::string* error);
    // One declaration, without the prefix.
    [[nodiscard]] static bool parseLine(std::string_view line, GfxShaderDeclaration* declaration, std::string* error);
    // Registers the shape takes in a register set.
    static int32_t registersFor(const GfxShaderDeclaration& declaration);
};

} // namespace kv::platform
