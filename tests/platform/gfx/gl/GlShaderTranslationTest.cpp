// Translating compiled programs to GLSL: what the layer reads from the
// result, and the programs it refuses. Needs no GL context.
#include "platform/gfx/gl/GlShaderTranslation.h"
#include "platform/log/RecordingLogSink.h"
#include "platform/gfx/shader/GfxConstantTable.h"
#include "platform/gfx/shader/GfxShaderBytecode.h"
#include "platform/gfx/shader/ShaderSources.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kv::platform {
namespace {

using Range = GlShaderTranslation::RegisterRange;

TEST(GlShaderTranslation, VertexProgramsListTheirRegistersAndInputs)
{
    const std::vector<uint8_t> bytecode = test::assembleShader(
        "//! float4x4 mWorldViewProjection : c0\n"
        "//! float4x3 mBones[4] : c8\n"
        "vs_2_0\n"
        "defi i1, 3, 0, 1, 0\n"
        "dcl_position v0\n"
        "dcl_blendindices v1\n"
        "dcl_texcoord2 v2\n"
        "mova a0.x, v1.x\n"
        "m4x3 r0.xyz, v0, c[a0.x + 8]\n"
        "mov r0.w, v0.w\n"
        "rep i0\n"
        "add r0, r0, c5\n"
        "endrep\n"
        "if b2\n"
        "mov r0, v0\n"
        "endif\n"
        "m4x4 oPos, r0, c0\n"
        "mov oT0, v2\n");
    std::string error;
    const auto translation = GlShaderTranslation::translate(bytecode, &error);
    ASSERT_NE(translation, nullptr) << error;
    EXPECT_EQ(translation->stage(), GFX_SHADER_VERTEX);
    EXPECT_TRUE(translation->source().starts_with("#version 130\n#define main kv_stage_main\n"));
    EXPECT_NE(translation->source().find("#undef main"), std::string::npos);
    // The relatively addressed array comes first, as one range of its whole
    // register count; then the single registers.
    EXPECT_EQ(translation->floatRanges(),
        (std::vector<Range> {{8, 12}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {5, 1}}));
    EXPECT_EQ(translation->floatSlots(), 17);
    EXPECT_EQ(translation->intRanges(), (std::vector<Range> {{0, 1}}));
    EXPECT_EQ(translation->boolRanges(), (std::vector<Range> {{2, 1}}));
    EXPECT_EQ(translation->floatArrayName(), "vs_uniforms_vec4");
    ASSERT_EQ(translation->inputs().size(), 3u);
    EXPECT_EQ(translation->inputs()[2].usage, 5); // texture coordinates
    EXPECT_EQ(translation->inputs()[2].usageIndex, 2);
    EXPECT_EQ(translation->bytecode(), bytecode);
}

TEST(GlShaderTranslation, PixelProgramsListTheirSamplers)
{
    const std::vector<uint8_t> bytecode = test::assembleShader("ps_2_0\n"
                                                               "def c1, 0.5, 0.5, 0.5, 1\n"
                                                               "dcl t0.xy\n"
                                                               "dcl_2d s0\n"
                                                               "dcl_cube s3\n"
                                                               "texld r0, t0, s0\n"
                                                               "texld r1, t0, s3\n"
                                                               "mad r0, r0, c1, r1\n"
                                                               "mul r0, r0, c4\n"
                                                               "mov oC0, r0\n");
    std::string error;
    const auto translation = GlShaderTranslation::translate(bytecode, &error);
    ASSERT_NE(translation, nullptr) << error;
    EXPECT_EQ(translation->stage(), GFX_SHADER_PIXEL);
    // The def'd c1 is compiled in; only c4 comes from the device.
    EXPECT_EQ(translation->floatRanges(), (std::vector<Range> {{4, 1}}));
    ASSERT_EQ(translation->samplers().size(), 2u);
    EXPECT_EQ(translation->samplers()[0].index, 0);
    EXPECT_EQ(translation->samplers()[0].type, GlShaderTranslation::SAMPLER_2D);
    EXPECT_EQ(translation->samplers()[1].index, 3);
    EXPECT_EQ(translation->samplers()[1].type, GlShaderTranslation::SAMPLER_CUBE);
    EXPECT_TRUE(translation->inputs().empty());
}

TEST(GlShaderTranslation, RefusesWhatIsNoShaderModel2Program)
{
    std::vector<uint8_t> program = test::assembleShader("vs_2_0\ndcl_position v0\nmov oPos, v0\n");
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> noEnd = program;
    noEnd.resize(noEnd.size() - 4);
    std::vector<uint8_t> model3 = program;
    model3[1] = 3; // version token 0xFFFE0300
    std::vector<uint8_t> badOpcode = program;
    badOpcode[program.size() - 8] = 0x7F;
    const Case cases[] = {
        {"empty", {}},
        {"no version", {1, 2, 3, 4, 0xFF, 0xFF, 0, 0}},
        {"no end token", noEnd},
        {"shader model 3", model3},
        {"broken instruction", badOpcode},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        std::string error;
        EXPECT_EQ(GlShaderTranslation::translate(testCase.bytes, &error), nullptr);
        EXPECT_FALSE(error.empty());
    }
}

// Words of a program, to build variants of an assembled one.
std::vector<uint32_t> tokensOf(const std::vector<uint8_t>& bytes)
{
    std::vector<uint32_t> tokens(bytes.size() / 4);
    std::memcpy(tokens.data(), bytes.data(), tokens.size() * 4);
    return tokens;
}

std::vector<uint8_t> tokenBytes(const std::vector<uint32_t>& tokens)
{
    std::vector<uint8_t> bytes(tokens.size() * 4);
    std::memcpy(bytes.data(), tokens.data(), bytes.size());
    return bytes;
}

// MojoShader reads the comment blocks it meets with few checks of their
// offsets, and walks past an unknown instruction a token at a time, where
// the layer's walk steps over the instruction's operand count: a block
// there is one only MojoShader sees.
TEST(GlShaderTranslation, RefusesCommentBlocksItsOwnReaderHasNotChecked)
{
    const RecordingLogSink log;
    const std::vector<uint32_t> program = tokensOf(test::assembleShader(
        "//! float4x4 mWorldViewProjection : c0\n"
        "vs_2_0\n"
        "dcl_position v0\n"
        "m4x4 oPos, v0, c0\n"));
    ASSERT_GT(program.size(), 3u);
    ASSERT_EQ(program[1] & 0xFFFF, GfxShaderBytecode::COMMENT_OPCODE); // the constant table
    ASSERT_EQ(program[2], GfxConstantTable::CTAB_CODE);

    // A block of `code` with `words` zero words after the code.
    const auto block = [](uint32_t code, uint32_t words) {
        std::vector<uint32_t> tokens {(words + 1) << 16 | GfxShaderBytecode::COMMENT_OPCODE, code};
        tokens.resize(tokens.size() + words);
        return tokens;
    };
    const auto withInsertedAt = [&](size_t index, const std::vector<uint32_t>& inserted) {
        std::vector<uint32_t> tokens = program;
        tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(index), inserted.begin(), inserted.end());
        return tokens;
    };
    const size_t afterTable = 2 + (program[1] >> 16);
    std::vector<uint32_t> hidden {0x0F00FFFF}; // opcode 0xFFFF, "15 operand tokens"
    const std::vector<uint32_t> fakeTable = block(GfxConstantTable::CTAB_CODE, 13);
    hidden.insert(hidden.end(), fakeTable.begin(), fakeTable.end());
    std::vector<uint32_t> badTable = program;
    badTable[3] = 0x20; // the table's header size
    // A sampler whose type record names a member list: the layer's reader
    // looks for members in structures only, MojoShader in any type.
    std::vector<uint8_t> samplerBytes = test::assembleShader("//! sampler2D sDiffuseMap : s0\n"
                                                             "ps_2_0\n"
                                                             "dcl t0.xy\n"
                                                             "dcl_2d s0\n"
                                                             "texld r0, t0, s0\n"
                                                             "mov oC0, r0\n");
    ASSERT_GT(samplerBytes.size(), 40u);
    {
        // The table's records lie at any byte, so they are patched bytewise.
        const auto at = [&](size_t offset) {
            uint32_t value = 0;
            std::memcpy(&value, samplerBytes.data() + offset, 4);
            return value;
        };
        const size_t table = 12; // version, block header and code
        const size_t constantInfo = table + at(table + 16);
        const size_t typeInfo = table + at(constantInfo + 12);
        ASSERT_LT(typeInfo + 16, samplerBytes.size());
        samplerBytes[typeInfo + 10] = 40; // members
        const uint32_t farAway = 0x4000;
        std::memcpy(samplerBytes.data() + typeInfo + 12, &farAway, 4);
    }
    const std::vector<uint32_t> samplerWithMembers = tokensOf(samplerBytes);
    const struct {
        const char* what;
        std::vector<uint32_t> tokens;
        const char* error;
    } cases[] = {
        {"a constant table behind an unknown instruction", withInsertedAt(1, hidden),
            "it holds a constant table outside its own walk"},
        {"a second constant table", withInsertedAt(afterTable, block(GfxConstantTable::CTAB_CODE, 8)),
            "it holds a constant table outside its own walk"},
        {"a preshader", withInsertedAt(afterTable, block(GfxShaderBytecode::fourCC('P', 'R', 'E', 'S'), 8)),
            "it holds a preshader block"},
        {"a constant table its reader refuses", badTable, "its constant table is malformed"},
        {"a sampler with members", samplerWithMembers,
            "its constant table gives members to a type that is no structure"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        std::string error;
        EXPECT_EQ(GlShaderTranslation::translate(tokenBytes(testCase.tokens), &error), nullptr);
        EXPECT_EQ(error, testCase.error);
    }
    std::string error;
    EXPECT_NE(GlShaderTranslation::translate(tokenBytes(program), &error), nullptr) << error;
}

} // namespace
} // namespace kv::platform
