// Shaders and constant registers on the null device: what is accepted and
// refused, what is recorded, and what the registers hold.
#include "platform/gfx/shader/GfxConstantTable.h"
#include "platform/gfx/shader/GfxDeviceConstantSink.h"
#include "platform/gfx/shader/ShaderSources.h"
#include "support/NullGfxDevice.h"

#include <gtest/gtest.h>

#include <array>

namespace kv::platform {
namespace {

class NullDeviceShaderTest : public testing::Test {
protected:
    // Reads one register out of the device's recorded state. A failed read marks the test as
    // failed but does not stop it.
    std::array<float, 4> vertexRegister(int32_t index) const
    {
        std::array<float, 4> value {};
        EXPECT_TRUE(device->state().shaderConstants().floatConstants(GFX_SHADER_VERTEX, index, value.data(), 1));
        return value;
    }

    test::NullGfxDevice gfx;
    // These depend on `gfx`, which must stay declared above them because members are initialized
    // in order of declaration.
    NullSystem& system = gfx.system;
    NullDevice* device = gfx.device;
};

TEST_F(NullDeviceShaderTest, ShadersKeepTheirProgramAndAreRecorded)
{
    std::vector<uint8_t> bytecode = test::assembleShader("vs_2_0\ndcl_position v0\nmov oPos, v0\n");
    const size_t program = bytecode.size();
    bytecode.resize(program + 12, 0xEE); // bytes after the end token are not the shader's
    std::unique_ptr<GfxVertexShader> vertex;
    ASSERT_EQ(device->createVertexShader(bytecode, &vertex), GFX_OK);
    EXPECT_EQ(vertex->bytecode().size(), program);
    EXPECT_EQ(vertex->stage(), GFX_SHADER_VERTEX);
    EXPECT_EQ(vertex->resourceType(), GFX_RESOURCE_VERTEXSHADER);
    ASSERT_EQ(device->setVertexShader(vertex.get()), GFX_OK);
    EXPECT_EQ(device->vertexShader(), vertex.get());

    std::unique_ptr<GfxVertexShader> other;
    ASSERT_EQ(device->createVertexShader(bytecode, &other), GFX_OK);
    // Two shaders made from the same bytes are still separate objects with their own serials.
    EXPECT_NE(other->serial(), vertex->serial());

    // The creation calls are logged with the size passed in, including the 12 extra bytes,
    // although the shader itself keeps only `program` bytes. Reading the bound shader back leaves
    // no entry.
    const std::vector<std::string> expected {"createVertexShader(" + std::to_string(bytecode.size()) + ")",
        "setVertexShader(" + std::to_string(static_cast<int>(nullIdOf(vertex.get()))) + ")",
        "createVertexShader(" + std::to_string(bytecode.size()) + ")"};
    EXPECT_EQ(system.log().texts(), expected);

    // The shader is destroyed while still bound, so without the unbinding the device would hold a
    // dangling pointer.
    vertex.reset();
    EXPECT_EQ(device->vertexShader(), nullptr); // a dying shader is unbound
}

TEST_F(NullDeviceShaderTest, RefusesWhatIsNoShaderOfTheStage)
{
    const std::vector<uint8_t> vertexCode = test::assembleShader("vs_2_0\ndcl_position v0\nmov oPos, v0\n");
    std::vector<uint8_t> noEnd = vertexCode;
    // Drops the last 4 bytes, which are the end token, so the program never ends.
    noEnd.resize(noEnd.size() - 4);
    std::vector<uint8_t> model3 = vertexCode;
    // The version token is stored low byte first, with the minor version in byte 0 and the major
    // in byte 1, so this turns vs_2_0 into vs_3_0.
    model3[1] = 3;
    std::unique_ptr<GfxPixelShader> pixel;
    EXPECT_EQ(device->createPixelShader(vertexCode, &pixel), GFX_ERR_INVALID_CALL);
    std::unique_ptr<GfxVertexShader> vertex;
    for (const std::vector<uint8_t>& bad : {std::vector<uint8_t> {}, noEnd, model3}) {
        EXPECT_EQ(device->createVertexShader(bad, &vertex), GFX_ERR_INVALID_CALL);
        // A refused creation must leave the caller's pointer empty; the same pointer is used for
        // every bad program.
        EXPECT_EQ(vertex, nullptr);
    }
    // The scripted failure counts for one call only: the same valid program fails once and is then
    // accepted.
    system.script().failNext("createVertexShader", GFX_ERR_OUT_OF_VIDEO_MEMORY);
    EXPECT_EQ(device->createVertexShader(vertexCode, &vertex), GFX_ERR_OUT_OF_VIDEO_MEMORY);
    EXPECT_EQ(device->createVertexShader(vertexCode, &vertex), GFX_OK);
}

TEST_F(NullDeviceShaderTest, ConstantRegistersRefuseWritesPastTheirEnd)
{
    const std::array<float, 12> values {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // The vertex file has 256 float registers, so 254 + 2 just fits and 254 + 3 does not. On the
    // pixel side 223 + 2 = 225 is already too far.
    EXPECT_EQ(device->setVertexShaderConstantF(254, values.data(), 2), GFX_OK);
    EXPECT_EQ(device->setVertexShaderConstantF(254, values.data(), 3), GFX_ERR_INVALID_CALL);
    EXPECT_EQ(device->setVertexShaderConstantF(-1, values.data(), 1), GFX_ERR_INVALID_CALL);
    EXPECT_EQ(device->setPixelShaderConstantF(223, values.data(), 2), GFX_ERR_INVALID_CALL);
    const std::array<int32_t, 4> ints {1, 2, 3, 4};
    EXPECT_EQ(device->setVertexShaderConstantI(16, ints.data(), 1), GFX_ERR_INVALID_CALL);
    EXPECT_EQ(device->setPixelShaderConstantB(15, ints.data(), 2), GFX_ERR_INVALID_CALL);
    // c255 is the second register of the accepted write, so it holds the second group of four
    // values.
    EXPECT_EQ(vertexRegister(255), (std::array<float, 4> {5, 6, 7, 8}));

    // A reset brings every register back to zero.
    EXPECT_EQ(device->reset(device->presentParameters()), GFX_OK);
    EXPECT_EQ(vertexRegister(255), (std::array<float, 4> {}));
}

// A constant of up to four registers reaches the device in one write; a
// run the device refuses whole (one reaching past the end of the file) goes
// again a register at a time, so the registers inside the file still take
// their values.
TEST_F(NullDeviceShaderTest, TablesWriteAConstantThroughTheDeviceInOneRun)
{
    // A row_major float4x3 writes four registers, each with the first three values of a matrix row
    // and a zero. At c10 the last is c13 with 13, 14, 15, 0. At c254 the run of 4 is refused and
    // four single writes follow, of which those to 256 and 257 are refused again; c255 gets the
    // second row, 5, 6, 7, 0.
    const struct {
        const char* what;
        const char* declaration;
        std::vector<std::string> calls;
        int32_t lastRegister;
        std::array<float, 4> lastValues;
    } cases[] = {
        {"inside the file", "row_major float4x3 m : c10", {"setVertexShaderConstantF(10, 4)"}, 13, {13, 14, 15, 0}},
        {"past its end", "row_major float4x3 m : c254",
            {"setVertexShaderConstantF(254, 4)", "setVertexShaderConstantF(254, 1)", "setVertexShaderConstantF(255, 1)",
                "setVertexShaderConstantF(256, 1)", "setVertexShaderConstantF(257, 1)"},
            255, {5, 6, 7, 0}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        const std::vector<uint8_t> bytecode = test::vertexShaderDeclaring({testCase.declaration});
        const auto table = GfxConstantTable::read(bytecode, "test");
        ASSERT_NE(table, nullptr);
        GfxDeviceConstantSink sink(*device);
        const std::array<float, 16> matrix {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        // Clears what earlier steps and the previous case logged, so that only the calls of
        // `setMatrix` are compared.
        system.log().clear();
        // The setter reports success even in the case where some of its registers lie past the end
        // of the file.
        ASSERT_TRUE(table->setMatrix(sink, table->constant({}, 0), matrix.data()));
        EXPECT_EQ(system.log().texts(), testCase.calls);
        EXPECT_EQ(vertexRegister(testCase.lastRegister), testCase.lastValues);
    }
}

} // namespace
} // namespace kv::platform
