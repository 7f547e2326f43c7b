// A float block makes exactly the sink calls of the table setter it was
// worked out from, for every constant shape that has one, and constants the
// setter does more for have none.
#include "platform/gfx/shader/GfxConstantRegisters.h"
#include "platform/gfx/shader/GfxConstantTable.h"
#include "platform/gfx/shader/GfxFloatBlock.h"
#include "platform/gfx/shader/ShaderSources.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <vector>

namespace kv::platform {
namespace {

// Passes every write to a register file and keeps a record of each call,
// values as bits.
class RecordingSink final : public GfxConstantSink {
public:
    // Values are held as integers because a NaN never equals itself as a float, and 0.0 equals
    // -0.0. The defaulted comparison also covers `accepted`, so two sinks must agree on which
    // calls were refused as well as on what was sent.
    struct Call {
        char kind = 'f';
        GfxShaderStage stage = GFX_SHADER_VERTEX;
        int32_t start = 0;
        int32_t count = 0;
        std::vector<uint32_t> bits;
        bool accepted = false;
        bool operator==(const Call&) const = default;
    };

    bool setFloatConstants(GfxShaderStage stage, int32_t start, const float* values, int32_t count) override
    {
        // The register write runs while the arguments are worked out, so `record` receives its
        // outcome and the call is logged whether or not it was taken. The width of 4 is the number
        // of 32-bit values in a float register.
        return record('f', stage, start, values, count, 4, registers.setFloatConstants(stage, start, values, count));
    }
    bool setIntConstants(GfxShaderStage stage, int32_t start, const int32_t* values, int32_t count) override
    {
        return record('i', stage, start, values, count, 4, registers.setIntConstants(stage, start, values, count));
    }
    bool setBoolConstants(GfxShaderStage stage, int32_t start, const int32_t* values, int32_t count) override
    {
        // A bool register takes a single int32_t, hence a width of 1 where the float and int calls
        // use 4.
        return record('b', stage, start, values, count, 1, registers.setBoolConstants(stage, start, values, count));
    }

    // Copies the whole float file of one stage, four floats to a register, so that a stray write
    // anywhere in it can be found.
    std::vector<float> floats(GfxShaderStage stage) const
    {
        const float* data = registers.floatData(stage);
        return {data, data + 4 * gfxFloatConstantCount(stage)};
    }

    std::vector<Call> calls;
    GfxConstantRegisters registers;

private:
    bool record(char kind, GfxShaderStage stage, int32_t start, const void* values, int32_t count, int32_t width,
        bool accepted)
    {
        Call call {kind, stage, start, count, {}, accepted};
        // A null pointer or a count of zero or less is still logged, with empty bits, and nothing
        // is read through the pointer. Otherwise one float4 gives 1 * 4 = 4 words, or 16 bytes to
        // copy.
        if (values != nullptr && count > 0) {
            call.bits.resize(static_cast<size_t>(count * width));
            std::memcpy(call.bits.data(), values, call.bits.size() * 4);
        }
        calls.push_back(std::move(call));
        return accepted;
    }
};

// The position in this array is also the index into `BlockCase::usable`, so the two orders must
// change together.
constexpr GfxFloatBlock::Setter SETTERS[] = {
    GfxFloatBlock::SETTER_VECTOR, GfxFloatBlock::SETTER_MATRIX, GfxFloatBlock::SETTER_MATRIX_TRANSPOSE};

struct BlockCase {
    const char* declaration;
    GfxShaderStage stage;
    std::array<bool, 3> usable; // per setter, in SETTERS order
};

// The unusable rows are int, bool, sampler and struct constants and arrays of more than one
// element; an array of one is still usable. Running past the register file does not make a
// constant unusable: float4x4 at c254 covers c254 to c257 while the vertex file ends at c255, and
// the block must then repeat the setter's refused calls too.
const BlockCase BLOCK_CASES[] = {
    {"float4 v : c0", GFX_SHADER_VERTEX, {true, true, true}},
    {"float3 v : c5", GFX_SHADER_VERTEX, {true, true, true}},
    {"float f : c1", GFX_SHADER_VERTEX, {true, true, true}},
    {"float4 one[1] : c2", GFX_SHADER_VERTEX, {true, true, true}},
    {"float4x4 m : c0", GFX_SHADER_VERTEX, {true, true, true}}, // the vector setter writes nothing
    {"row_major float4x4 m : c4", GFX_SHADER_VERTEX, {true, true, true}},
    {"float4x3 m : c8", GFX_SHADER_VERTEX, {true, true, true}},
    {"row_major float4x3 m : c8", GFX_SHADER_VERTEX, {true, true, true}},
    {"float2x3 m : c3", GFX_SHADER_VERTEX, {true, true, true}},
    {"row_major float3x2 m : c3", GFX_SHADER_VERTEX, {true, true, true}},
    {"float4x4 m : c0[3]", GFX_SHADER_VERTEX, {true, true, true}},
    {"float4x4 m : c0[0]", GFX_SHADER_VERTEX, {true, true, true}},
    {"float4x4 m : c254", GFX_SHADER_VERTEX, {true, true, true}}, // two registers past the file
    {"float4 v : c256", GFX_SHADER_VERTEX, {true, true, true}},   // wholly past it
    {"float4 v : c3", GFX_SHADER_PIXEL, {true, true, true}},
    {"row_major float4x4 m : c222", GFX_SHADER_PIXEL, {true, true, true}},
    {"int4 i : c0", GFX_SHADER_VERTEX, {false, false, false}},
    {"bool4 b : c0", GFX_SHADER_VERTEX, {false, false, false}},
    {"int4 i : i0", GFX_SHADER_VERTEX, {false, false, false}},
    {"bool b : b0", GFX_SHADER_VERTEX, {false, false, false}},
    {"sampler2D s : s0", GFX_SHADER_PIXEL, {false, false, false}},
    {"struct { float4 color; float weight; } light : c20", GFX_SHADER_VERTEX, {false, false, false}},
    {"float4 a[2] : c0", GFX_SHADER_VERTEX, {false, false, false}},
    {"float4x4 m[2] : c0", GFX_SHADER_VERTEX, {false, false, false}},
};

// Takes each word as the pattern of a float, so 0x3F800000 becomes 1.0. A numeric conversion would
// give 1065353216.0 instead and could produce no NaN at all.
std::array<float, 16> fromBits(const std::array<uint32_t, 16>& bits)
{
    std::array<float, 16> values {};
    for (size_t i = 0; i < values.size(); ++i) {
        values[i] = std::bit_cast<float>(bits[i]);
    }
    return values;
}

// Plain numbers, and values whose bits a copy must keep: NaNs with payloads
// (among them the marks a block is worked out with), signed zeros, infinities
// and denormals.
const std::array<std::array<float, 16>, 2> VALUE_SETS {
    std::array<float, 16> {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
    fromBits({0x7FC00001u, 0x7FC00011u, 0xFFC01234u, 0x80000000u, 0x7F800000u, 0xFF800000u, 0x00000001u,
        0x807FFFFFu, 0x7F7FFFFFu, 0x00000000u, 0x7FA00003u, 0x3F800000u, 0xBF800000u, 0x7FC00010u, 0x12345678u,
        0xFFFFFFFFu}),
};

// The reference side of the comparison. The setters' results are dropped because the recorded
// calls, each with its own outcome, are what gets compared.
void setThroughTable(const GfxConstantTable& table, GfxConstantSink& sink, GfxConstantHandle handle,
    GfxFloatBlock::Setter setter, const float* values)
{
    switch (setter) {
    case GfxFloatBlock::SETTER_VECTOR: (void)table.setVector(sink, handle, values); break;
    case GfxFloatBlock::SETTER_MATRIX: (void)table.setMatrix(sink, handle, values); break;
    case GfxFloatBlock::SETTER_MATRIX_TRANSPOSE: (void)table.setMatrixTranspose(sink, handle, values); break;
    }
}

TEST(GfxFloatBlock, WritesWhatTheTableSetterWrites)
{
    for (const BlockCase& testCase : BLOCK_CASES) {
        SCOPED_TRACE(testCase.declaration);
        const std::vector<uint8_t> bytecode = testCase.stage == GFX_SHADER_VERTEX
            ? test::vertexShaderDeclaring({testCase.declaration})
            : test::pixelShaderDeclaring({testCase.declaration});
        const std::unique_ptr<GfxConstantTable> table = GfxConstantTable::read(bytecode, "test");
        ASSERT_NE(table, nullptr);
        // The program declares a single constant, so index 0 with no parent is the one under test.
        const GfxConstantHandle handle = table->constant({}, 0);
        for (size_t s = 0; s < std::size(SETTERS); ++s) {
            SCOPED_TRACE(testing::Message() << "setter " << SETTERS[s]);
            const GfxFloatBlock block = GfxFloatBlock::of(*table, handle, SETTERS[s]);
            // A mismatch here leaves the whole test, not just this setter, since ASSERT returns
            // from the function.
            ASSERT_EQ(block.usable(), testCase.usable[s]);
            if (!block.usable()) {
                continue;
            }
            // The same values twice (the second write changes nothing), then
            // other values, then the first ones again.
            RecordingSink expected;
            // Both sinks start with fresh registers and live through all four writes, so the last
            // write of set 0 lands on registers that hold set 1.
            RecordingSink actual;
            for (const size_t set : {0, 0, 1, 0}) {
                setThroughTable(*table, expected, handle, SETTERS[s], VALUE_SETS[set].data());
                block.write(actual, VALUE_SETS[set].data());
            }
            // Equal vectors mean the same calls in the same order, with the same start, count and
            // bits. Splitting one run into two would fail here even if the registers ended up
            // alike.
            EXPECT_EQ(actual.calls, expected.calls);
            EXPECT_EQ(actual.registers.revision(testCase.stage), expected.registers.revision(testCase.stage));
            // The stage that the constant does not belong to is compared as well, so a write sent
            // to the wrong stage shows up.
            for (const GfxShaderStage stage : {GFX_SHADER_VERTEX, GFX_SHADER_PIXEL}) {
                const std::vector<float> want = expected.floats(stage);
                const std::vector<float> got = actual.floats(stage);
                // Bytes are compared because the second value set holds NaNs, which would make a
                // float comparison fail on identical data. The 4 is the size of a float.
                EXPECT_EQ(std::memcmp(got.data(), want.data(), want.size() * 4), 0) << "stage " << stage;
            }
        }
    }
}

TEST(GfxFloatBlock, NamesItsRunAndNothingForAMissingConstant)
{
    // Indexes follow the order of declaration here, not of registers: index 0 is m at c8 and index
    // 1 is n at c0.
    const std::vector<uint8_t> bytecode = test::vertexShaderDeclaring({"float4x3 m : c8", "float4x4 n : c0"});
    const std::unique_ptr<GfxConstantTable> table = GfxConstantTable::read(bytecode, "test");
    ASSERT_NE(table, nullptr);
    const GfxFloatBlock bones = GfxFloatBlock::of(*table, table->constant({}, 0), GfxFloatBlock::SETTER_MATRIX);
    ASSERT_TRUE(bones.usable());
    EXPECT_EQ(bones.stage(), GFX_SHADER_VERTEX);
    EXPECT_EQ(bones.firstRegister(), 8);
    // Without a row_major mark a matrix is stored by columns, so float4x3 takes one register for
    // each of its 3 columns, c8 to c10.
    EXPECT_EQ(bones.registerCount(), 3);
    const GfxFloatBlock vectorOnMatrix =
        GfxFloatBlock::of(*table, table->constant({}, 1), GfxFloatBlock::SETTER_VECTOR);
    // Usable with no registers differs from unusable: the setter's effect is known, and it is to
    // make no call. The handles below name no constant, and they give a block that is not usable.
    ASSERT_TRUE(vectorOnMatrix.usable());
    EXPECT_EQ(vectorOnMatrix.registerCount(), 0) << "the setter writes nothing there";
    EXPECT_FALSE(GfxFloatBlock::of(*table, GfxConstantHandle(), GfxFloatBlock::SETTER_MATRIX).usable());
    EXPECT_FALSE(GfxFloatBlock::of(*table, GfxConstantHandle(99), GfxFloatBlock::SETTER_MATRIX).usable());
    EXPECT_FALSE(GfxFloatBlock().usable());
}

} // namespace
} // namespace kv::platform
