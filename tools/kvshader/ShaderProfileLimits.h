// What a compiled program uses of its profile, and whether that fits. The
// assembler checks no limit (200 arithmetic instructions assemble as
// ps_2_0), so the shader tool counts every program against the profile of
// its package key before it is stored: instruction slots (a macro
// instruction such as m4x4 or nrm takes several), arithmetic and texture
// instructions, temporaries and float constant registers.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kv {

struct ShaderProgramUse {
    int32_t arithmetic = 0;   // arithmetic instruction slots
    int32_t texture = 0;      // texture loads and kills
    int32_t temporaries = 0;  // highest temporary register + 1
    int32_t constants = 0;    // highest float constant register + 1
    bool readable = false;    // the stream was walked to its end token
};

struct ShaderProfileLimits {
    std::string_view profile;
    int32_t slots = 0; // arithmetic and texture together
    int32_t arithmetic = 0;
    int32_t texture = 0;
    int32_t temporaries = 0;
    int32_t constants = 0;

    // The limits of a package key's profile ("ps_2_0PS_OPS_C"); a "ps_2_a"
    // key may hold ps_2_0 or ps_2_x code and is counted as ps_2_a. Null for
    // a key of no known profile.
    static const ShaderProfileLimits* forKey(std::string_view key);
    // Empty when `use` fits; otherwise what is over, "65 arithmetic
    // instructions of ps_2_0's 64".
    std::string overLimits(const ShaderProgramUse& use) const;
};

ShaderProgramUse countShaderProgram(std::span<const uint8_t> bytecode);

} // namespace kv
