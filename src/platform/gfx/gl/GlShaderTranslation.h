// One compiled shader-model-2 program translated to GLSL by MojoShader (its
// glsl120 profile: the profile MojoShader would pick by itself does not suit
// Mesa), with what the program reads from the device: which constant
// registers, in the order their uniform arrays hold them, which samplers and
// which vertex inputs.
//
// The source is adapted for linking into this layer's programs: it declares
// GLSL 1.30 (still with the compatibility built-ins MojoShader writes to, so
// that a translated stage links with a generated fixed-function stage), and
// its entry point is renamed STAGE_ENTRY, so that the program's own main can
// run it and then apply what the device does after the shader (the clip plane
// and pixel-centre fixup of vertex positions; fog and alpha test of pixels).
//
// Translation needs no GL context: the result is plain text and tables.
#pragma once

#include "platform/gfx/shader/GfxShaderTypes.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kv::platform {

class GlShaderTranslation {
public:
    static constexpr const char* STAGE_ENTRY = "kv_stage_main";

    // Registers [first, first + count) fill the next `count` slots of a
    // uniform array.
    struct RegisterRange {
        int32_t first = 0;
        int32_t count = 0;
        bool operator==(const RegisterRange&) const = default;
    };

    enum SamplerType : int32_t { SAMPLER_2D = 0, SAMPLER_CUBE = 1, SAMPLER_VOLUME = 2 };

    struct Sampler {
        int32_t index = 0; // sampler register = texture stage
        SamplerType type = SAMPLER_2D;
        std::string name;
    };

    // A vertex input: declaration usage (the device's usage values) and
    // usage index, read through attribute `name`.
    struct Input {
        int32_t usage = 0;
        int32_t usageIndex = 0;
        std::string name;
    };

    // Null, with the reason in `error`, when the bytes are no valid program
    // or MojoShader cannot translate them.
    static std::unique_ptr<GlShaderTranslation> translate(std::span<const uint8_t> bytecode, std::string* error);

    GfxShaderStage stage() const { return stage_; }
    const std::string& source() const { return source_; }
    // Uniform arrays: "vs_uniforms_vec4", "ps_uniforms_ivec4", ... with the
    // number of slots each holds (0: not declared).
    std::string floatArrayName() const { return prefix() + "uniforms_vec4"; }
    std::string intArrayName() const { return prefix() + "uniforms_ivec4"; }
    std::string boolArrayName() const { return prefix() + "uniforms_bool"; }
    const std::vector<RegisterRange>& floatRanges() const { return floatRanges_; }
    const std::vector<RegisterRange>& intRanges() const { return intRanges_; }
    const std::vector<RegisterRange>& boolRanges() const { return boolRanges_; }
    int32_t floatSlots() const { return slotsOf(floatRanges_); }
    int32_t intSlots() const { return slotsOf(intRanges_); }
    int32_t boolSlots() const { return slotsOf(boolRanges_); }
    static int32_t slotsOf(const std::vector<RegisterRange>& ranges);
    const std::vector<Sampler>& samplers() const { return samplers_; }
    const std::vector<Input>& inputs() const { return inputs_; }
    // The compiled bytes, as the device was given them (up to the end token).
    const std::vector<uint8_t>& bytecode() const { return bytecode_; }

private:
    GlShaderTranslation() = default;
    std::string prefix() const { return stage_ == GFX_SHADER_VERTEX ? "vs_" : "ps_"; }

    GfxShaderStage stage_ = GFX_SHADER_VERTEX;
    std::string source_;
    std::vector<RegisterRange> floatRanges_;
    std::vector<RegisterRange> intRanges_;
    std::vector<RegisterRange> boolRanges_;
    std::vector<Sampler> samplers_;
    std::vector<Input> inputs_;
    std::vector<uint8_t> bytecode_;
};

} // namespace kv::platform
