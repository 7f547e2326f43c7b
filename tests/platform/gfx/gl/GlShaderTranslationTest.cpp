// Translating compiled programs to GLSL: what the layer reads from the
// result, and the programs it refuses. Needs no GL context.
#include "platform/gfx/gl/GlShaderTranslation.h"
#include "platform/gfx/shader/ShaderSources.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace kv::platform
