/*
 * Walks a shader's token stream once, adding up instruction slots and tracking the highest
 * registers named, then compares the totals with a small table of limits per profile. A caller
 * picks the table row with forKey, counts with countShaderProgram and hands the result to
 * overLimits, whose empty string means that the program fits. A stream that breaks off before its
 * end token leaves readable false, and overLimits then reports that instead of comparing partial
 * counts.
 */
#include "kvshader/ShaderProfileLimits.h"

#include <algorithm>
#include <array>

namespace kv {

namespace {

// Opcodes of the token stream that matter here.
enum Opcode : uint32_t {
    OP_NOP = 0,
    OP_LRP = 18,
    OP_FRC = 19,
    OP_M4X4 = 20,
    OP_M4X3 = 21,
    OP_M3X4 = 22,
    OP_M3X3 = 23,
    OP_M3X2 = 24,
    OP_DCL = 31,
    OP_POW = 32,
    OP_CRS = 33,
    OP_SGN = 34,
    OP_NRM = 36,
    OP_SINCOS = 37,
    OP_DEFB = 47,
    OP_DEFI = 48,
    OP_TEXKILL = 65,
    OP_TEX = 66,
    OP_DEF = 81,
    OP_TEXLDD = 93,
    OP_TEXLDL = 95,
    OP_PHASE = 0xFFFD,
    OP_COMMENT = 0xFFFE,
    OP_END = 0xFFFF,
};

constexpr uint32_t REGISTER_TEMP = 0;
constexpr uint32_t REGISTER_CONST = 2;

// Slots of the macro instructions; every other instruction takes one.
int32_t slotsOf(uint32_t opcode, bool vertex)
{
    switch (opcode) {
    case OP_M4X4:
    case OP_M3X4: return 4;
    case OP_M4X3:
    case OP_M3X3:
    case OP_NRM:
    case OP_POW:
    case OP_SGN: return 3;
    case OP_M3X2:
    case OP_CRS:
    case OP_LRP: return 2;
    case OP_SINCOS: return 8;
    case OP_FRC: return vertex ? 3 : 1;
    default: return 1;
    }
}

uint32_t tokenAt(std::span<const uint8_t> bytes, size_t index)
{
    const size_t at = index * 4;
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8
        | static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

constexpr std::array<ShaderProfileLimits, 3> LIMITS {{
    {"vs_2_0", 256, 256, 0, 12, 256},
    {"ps_2_0", 96, 64, 32, 12, 32},
    {"ps_2_a", 512, 512, 512, 22, 32},
}};

} // namespace

const ShaderProfileLimits* ShaderProfileLimits::forKey(std::string_view key)
{
    // No profile in the table is a prefix of another, so at most one row can match and their order
    // does not matter.
    for (const ShaderProfileLimits& limits : LIMITS) {
        if (key.starts_with(limits.profile)) {
            return &limits;
        }
    }
    return nullptr;
}

std::string ShaderProfileLimits::overLimits(const ShaderProgramUse& use) const
{
    std::string over;
    // Each limit exceeded adds one part, joined by commas. With 70 arithmetic and 30 texture
    // instructions, ps_2_0 gives "100 instruction slots of ps_2_0's 96, 70 arithmetic instructions
    // of ps_2_0's 64"; the 30 texture instructions fit in 32.
    auto check = [&over, this](int32_t used, int32_t limit, const char* what) {
        if (used > limit) {
            over += (over.empty() ? "" : ", ") + std::to_string(used) + " " + what + " of " + std::string(profile)
                + "'s " + std::to_string(limit);
        }
    };
    if (!use.readable) {
        return "a token stream that cannot be walked";
    }
    check(use.arithmetic + use.texture, slots, "instruction slots");
    check(use.arithmetic, arithmetic, "arithmetic instructions");
    if (profile.starts_with("ps")) {
        check(use.texture, texture, "texture instructions");
    }
    check(use.temporaries, temporaries, "temporaries");
    check(use.constants, constants, "constant registers");
    return over;
}

ShaderProgramUse countShaderProgram(std::span<const uint8_t> bytecode)
{
    ShaderProgramUse use;
    const size_t count = bytecode.size() / 4;
    if (count == 0) {
        return use;
    }
    // The high half of the version token tells the stage; here it only decides what frc costs in
    // slotsOf.
    const bool vertex = (tokenAt(bytecode, 0) >> 16) == 0xFFFE;
    size_t index = 1;
    while (index < count) {
        const uint32_t token = tokenAt(bytecode, index);
        const uint32_t opcode = token & 0xFFFF;
        if (opcode == OP_END) {
            use.readable = true;
            break;
        }
        if (opcode == OP_COMMENT) {
            // A comment token carries its length in tokens in bits 16 to 30: 0x0003FFFE skips
            // itself and three more.
            index += 1 + ((token >> 16) & 0x7FFF);
            continue;
        }
        // Bits 24 to 27 give the operand count, so 0x02000001 is followed by two operands and the
        // walk advances by three tokens.
        const size_t operands = (token >> 24) & 0x0F;
        if (index + 1 + operands > count) {
            break;
        }
        const bool declaration = opcode == OP_DCL || opcode == OP_DEFB || opcode == OP_DEFI;
        if (!declaration) {
            for (size_t i = 0; i < operands; ++i) {
                const uint32_t operand = tokenAt(bytecode, index + 1 + i);
                // The register type is split in two: bits 28 to 30 hold its low three bits, and
                // bits 11 and 12 its high two.
                const uint32_t type = ((operand >> 28) & 0x7) | ((operand >> 8) & 0x18);
                const auto number = static_cast<int32_t>(operand & 0x7FF);
                if (type == REGISTER_TEMP) {
                    use.temporaries = std::max(use.temporaries, number + 1);
                } else if (type == REGISTER_CONST) {
                    use.constants = std::max(use.constants, number + 1);
                }
                if (opcode == OP_DEF) {
                    break; // the rest are the four values
                }
            }
        }
        if (opcode == OP_TEX || opcode == OP_TEXKILL || opcode == OP_TEXLDD || opcode == OP_TEXLDL) {
            ++use.texture;
        } else if (!declaration && opcode != OP_DEF && opcode != OP_NOP && opcode != OP_PHASE) {
            use.arithmetic += slotsOf(opcode, vertex);
        }
        index += 1 + operands;
    }
    return use;
}

} // namespace kv
