// Register contents the constant table's setters leave, case by case, for the
// packing rules the renderer's bindings depend on.
#include "platform/gfx/shader/GfxConstantRegisters.h"
#include "platform/gfx/shader/GfxConstantTable.h"
#include "platform/gfx/shader/ShaderSources.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

namespace kv::platform {
namespace {

// Checks which register values the setters of GfxConstantTable leave behind. A program is
// assembled from HLSL-style declarations, its table is read, and a setter writes through the table
// into a GfxConstantRegisters, from which the values are read back and compared. The float
// registers of the vertex stage are first filled with 99, so that a register the setter skipped
// can be told from one it cleared to zero. One table-driven test covers float registers; the
// others cover int and bool registers, the pixel stage and handles that must be refused.
constexpr float UNTOUCHED = 99.0f;

// m[r][c] = 10 * (r + 1) + (c + 1): 11 12 13 14 / 21 ... / 41 42 43 44.
std::array<float, 16> numberedMatrix(float offset = 0.0f)
{
    // The matrix is stored row after row, and the digits of a value name its place: row 2, column
    // 3 is index 1 * 4 + 2 = 6 and holds 23. A transposed result would show 32 there. An offset of
    // 100 marks a second matrix, whose values run from 111 to 144.
    std::array<float, 16> m {};
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            m[static_cast<size_t>(row * 4 + column)] = offset + static_cast<float>(10 * (row + 1) + column + 1);
        }
    }
    return m;
}

// Holds one program, its table and the registers it writes to. The constructor does not stop on a
// null table, so a test must assert that table is set before it calls handle() or a setter, as
// both dereference it.
struct Fixture {
    explicit Fixture(const std::vector<std::string>& declarations)
    {
        bytecode = test::vertexShaderDeclaring(declarations);
        table = GfxConstantTable::read(bytecode, "test");
        // The register calls count registers of four floats, while the vector counts floats, hence
        // the factor of 4 here and in floats().
        std::vector<float> fill(4 * GFX_VERTEX_FLOAT_CONSTANTS, UNTOUCHED);
        registers.setFloatConstants(GFX_SHADER_VERTEX, 0, fill.data(), GFX_VERTEX_FLOAT_CONSTANTS);
    }
    // An empty parent handle stands for the top level, so this is the first constant of the table.
    // The packing cases declare one constant apiece, which makes it the one under test.
    GfxConstantHandle handle() const { return table->constant({}, 0); }
    std::vector<float> floats(int32_t start, int32_t count) const
    {
        std::vector<float> values(4 * static_cast<size_t>(count));
        // EXPECT is used because an ASSERT cannot return from a function that yields a value.
        // After a failed read the zeros are still returned, and the failure is already recorded.
        EXPECT_TRUE(registers.floatConstants(GFX_SHADER_VERTEX, start, values.data(), count));
        return values;
    }

    std::vector<uint8_t> bytecode;
    std::unique_ptr<GfxConstantTable> table;
    GfxConstantRegisters registers;
};

using Setter = std::function<void(const GfxConstantTable&, GfxConstantSink&, GfxConstantHandle)>;

// One declaration, one setter call and the registers it must leave. The length of `expected` also
// decides how much is read back: 20 values mean five registers. Trailing untouched registers in
// the list prove that the setter stopped in time.
struct PackCase {
    const char* what;
    std::vector<std::string> declarations;
    // The setter's own result is checked inside the lambda, apart from the register contents,
    // because a call may return true and still write nothing.
    Setter set;
    int32_t start;
    std::vector<float> expected; // four values per register from `start`
};

const std::array<float, 4> VECTOR {1.0f, 2.0f, 3.0f, 4.0f};
const std::array<float, 16> M = numberedMatrix();
// Both matrices lie back to back, sixteen floats apiece, which is the layout the matrix array
// setters read. The second one starts at index 16 with 111, even when the declared type is a
// float4x3 that uses fewer of the values.
const std::array<float, 32> TWO_MATRICES = [] {
    std::array<float, 32> both {};
    const std::array<float, 16> first = numberedMatrix();
    const std::array<float, 16> second = numberedMatrix(100.0f);
    std::copy(first.begin(), first.end(), both.begin());
    std::copy(second.begin(), second.end(), both.begin() + 16);
    return both;
}();
// In an expected list U marks a register the setter must leave alone, whereas 0 is a value it must
// write as padding.
constexpr float U = UNTOUCHED;
// PACK_CASES copies this function object while it is being initialised, so it must stay defined
// above that array. The input step is four floats per vector whatever the declared width: on a
// float3 array the second element starts at 5, and the 4 and the 8 are replaced by zero.
const Setter SET_TWO_VECTORS = [](auto& t, auto& s, auto h) {
    const float values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_TRUE(t.setVectorArray(s, h, values, 2));
};

// The declaration decides the layout and the setter only supplies values. Column matrices put 11
// 21 31 41 in their first register, row matrices 11 12 13 14, and short rows or columns are filled
// up with zeros. A float4x3 therefore takes three registers when stored by column. Writing ends at
// the declared register count: with c0[4], the second bone gets its first column, 111 to 141, and
// loses the other two. A mismatch such as a float set on a vector returns true but writes nothing.
const PackCase PACK_CASES[] = {
    {"a float pads its register with zeros", {"float f : c0"},
        [](auto& t, auto& s, auto h) { EXPECT_TRUE(t.setFloat(s, h, 0.5f)); }, 0, {0.5f, 0, 0, 0}},
    {"a float3 leaves w zero", {"float3 v : c0"},
        [](auto& t, auto& s, auto h) { EXPECT_TRUE(t.setVector(s, h, VECTOR.data())); }, 0, {1, 2, 3, 0}},
    {"a float4 takes the whole vector", {"float4 v : c0"},
        [](auto& t, auto& s, auto h) { EXPECT_TRUE(t.setVector(s, h, VECTOR.data())); }, 0, {1, 2, 3, 4}},
    {"a vector set on a float keeps x", {"float f : c0"},
        [](auto& t, auto& s, auto h) { EXPECT_TRUE(t.setVector(s, h, VECTOR.data())); }, 0, {1, 0, 0, 0}},
    {"a float set on a vector writes nothing", {"float4 v : c0"},
        [](auto& t, auto& s, auto h) { EXPECT_TRUE(t.setFloat(s, h, 0.5f)); }, 0, {U, U, U, U}},
    {"a vector set on a matrix writes nothing", {"float4x4 m : c0"},
        [](auto& t, auto& s, auto h) { EXPECT_TRUE(t.setVector(s, h, VECTOR.data())); }, 0, {U, U, U, U}},
    {"a column matrix is written one column per register", {"float4x4 m : c0"},
        [](auto& t, auto& s, auto h) { EXPECT_TRUE(t.setMatrix(s, h, M.data())); }, 0,
        {11, 21, 31, 41, 12, 22, 32, 42, 13, 23, 33, 43, 14, 24, 34, 44}},
    {"a row matrix is written one row per register", {"row_major float4x4 m : c0"},
        [](auto& t, auto& s, auto h) { EXPECT_TRUE(t.setMatrix(s, h, M.data())); }, 0,
        {11, 12, 13, 14, 21, 22, 23, 24, 31, 32, 33, 34, 41, 42, 43, 44}},
    {"the transpose setter writes a column matrix row by row", {"float4x4 m : c0"},
        [](auto& t, auto& s, auto h) { EXPECT_TRUE(t.setMatrixTranspose(s, h, M.data())); }, 0,
        {11, 12, 13, 14, 21, 22, 23, 24, 31, 32, 33, 34, 41, 42, 43, 44}},
    {"a matrix gets only the registers its count allows", {"float4x4 m : c0[3]"},
        [](auto& t, auto& s, auto h) { EXPECT_TRUE(t.setMatrix(s, h, M.data())); }, 0,
        {11, 21, 31, 41, 12, 22, 32, 42, 13, 23, 33, 43, U, U, U, U}},
    {"float4x3 bones take three registers each", {"float4x3 b[2] : c0"},
        [](auto& t, auto& s, auto h) { EXPECT_TRUE(t.setMatrixArray(s, h, TWO_MATRICES.data(), 2)); }, 0,
        {11, 21, 31, 41, 12, 22, 32, 42, 13, 23, 33, 43, 111, 121, 131, 141, 112, 122, 132, 142, 113, 123, 133,
            143, U, U, U, U}},
    {"bones past the register count are dropped", {"float4x3 b[4] : c0[4]"},
        [](auto& t, auto& s, auto h) { EXPECT_TRUE(t.setMatrixArray(s, h, TWO_MATRICES.data(), 2)); }, 0,
        {11, 21, 31, 41, 12, 22, 32, 42, 13, 23, 33, 43, 111, 121, 131, 141, U, U, U, U}},
    {"a row float2x3 pads each row", {"row_major float2x3 r : c0"},
        [](auto& t, auto& s, auto h) { EXPECT_TRUE(t.setMatrix(s, h, M.data())); }, 0,
        {11, 12, 13, 0, 21, 22, 23, 0, U, U, U, U}},
    {"a column float2x3 pads each column", {"float2x3 c : c0"},
        [](auto& t, auto& s, auto h) { EXPECT_TRUE(t.setMatrix(s, h, M.data())); }, 0,
        {11, 21, 0, 0, 12, 22, 0, 0, 13, 23, 0, 0, U, U, U, U}},
    {"the transpose setter on a vector writes the first column", {"float4 v : c0"},
        [](auto& t, auto& s, auto h) { EXPECT_TRUE(t.setMatrixTranspose(s, h, M.data())); }, 0, {11, 21, 31, 41}},
    {"a matrix set on a float keeps the first value", {"float f : c0"},
        [](auto& t, auto& s, auto h) { EXPECT_TRUE(t.setMatrix(s, h, M.data())); }, 0, {11, 0, 0, 0}},
    {"a float array takes one value per register and no more than its size", {"float a[4] : c0"},
        [](auto& t, auto& s, auto h) {
            // Eight values go to an array of four, so 5 to 8 are dropped and c4 keeps its 99.
            const float values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
            EXPECT_TRUE(t.setFloatArray(s, h, values));
        },
        0, {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, U, U, U, U}},
    {"ints set on a float array become floats", {"float a[2] : c0"},
        [](auto& t, auto& s, auto h) {
            // The values are converted to float, not copied bit by bit, and each element takes a
            // register of its own.
            const int32_t values[2] = {-3, 7};
            EXPECT_TRUE(t.setIntArray(s, h, values));
        },
        0, {-3, 0, 0, 0, 7, 0, 0, 0}},
    {"an int constant in a float register", {"int i : c0"},
        [](auto& t, auto& s, auto h) { EXPECT_TRUE(t.setInt(s, h, 321)); }, 0, {321, 0, 0, 0}},
    {"floats set on an int matrix are truncated", {"row_major int2x3 m : c0"},
        [](auto& t, auto& s, auto h) {
            // The input is still a full 4x4 matrix, so the second row starts at values[4], not at
            // values[3]. Conversion cuts towards zero: -1.9 gives -1 where rounding down would
            // give -2, and -6.5 gives -6.
            const float values[16] = {2.7f, -1.9f, 9.2f, 0, 4.5f, 5.5f, -6.5f, 0, 0, 0, 0, 0, 0, 0, 0, 0};
            EXPECT_TRUE(t.setMatrix(s, h, values));
        },
        0, {2, -1, 9, 0, 4, 5, -6, 0}},
    {"bools in float registers become 0 and 1", {"bool b[2] : c0"},
        [](auto& t, auto& s, auto h) {
            // Any nonzero value counts as true, so 100 is stored as 1 and not as 100.
            const int32_t values[2] = {0, 100};
            EXPECT_TRUE(t.setBoolArray(s, h, values));
        },
        0, {0, 0, 0, 0, 1, 0, 0, 0}},
    {"a vector array takes one vector per register", {"float4 v[2] : c0"}, SET_TWO_VECTORS, 0,
        {1, 2, 3, 4, 5, 6, 7, 8, U, U, U, U}},
    {"struct members take the values in turn", {"struct { float4 a; float b; } s : c0"},
        [](auto& t, auto& s, auto h) {
            // The first four values fill a in c0. The fifth goes to b, which starts a new
            // register, c1, and is padded with zeros there.
            const float values[5] = {1, 2, 3, 4, 5};
            EXPECT_TRUE(t.setFloatArray(s, h, values));
        },
        0, {1, 2, 3, 4, 5, 0, 0, 0, U, U, U, U}},
    {"an array of structs takes the last whole structure into its first element",
        {"struct { float a; float b; } s[2] : c0"},
        [](auto& t, auto& s, auto h) {
            // A structure takes two floats, so five values make two whole structures and a 5 left
            // over. The registers of s[0] end up with the second pair, 3 in c0 and 4 in c1, while
            // those of s[1], c2 and c3, stay untouched.
            const float values[5] = {1, 2, 3, 4, 5};
            EXPECT_TRUE(t.setFloatArray(s, h, values));
        },
        0, {3, 0, 0, 0, 4, 0, 0, 0, U, U, U, U, U, U, U, U}},
    {"a float3 array pads w in each register", {"float3 v[2] : c0"}, SET_TWO_VECTORS, 0,
        {1, 2, 3, 0, 5, 6, 7, 0, U, U, U, U}},
    {"an int4 in a float register truncates each value", {"int4 v : c0"},
        [](auto& t, auto& s, auto h) {
            // The register holds floats, but the values are cut to whole numbers as for an int:
            // 0.5 becomes 0 and -1.9 becomes -1.
            const float values[4] = {2.7f, -1.9f, 9.2f, 0.5f};
            EXPECT_TRUE(t.setVector(s, h, values));
        },
        0, {2, -1, 9, 0}},
    {"a bool4 in a float register holds 0 and 1", {"bool4 v : c0"},
        [](auto& t, auto& s, auto h) {
            // The test is against zero and does not go through an int: 0.25 would be cut to 0 that
            // way, yet it must give 1, as must -3.
            const float values[4] = {0.0f, -3.0f, 0.25f, 0.0f};
            EXPECT_TRUE(t.setVector(s, h, values));
        },
        0, {0, 1, 1, 0}},
    {"the second row matrix of an array starts sixteen values on", {"row_major float4x4 m[2] : c0"},
        [](auto& t, auto& s, auto h) { EXPECT_TRUE(t.setMatrixArray(s, h, TWO_MATRICES.data(), 2)); }, 0,
        {11, 12, 13, 14, 21, 22, 23, 24, 31, 32, 33, 34, 41, 42, 43, 44, 111, 112, 113, 114, 121, 122, 123, 124,
            131, 132, 133, 134, 141, 142, 143, 144, U, U, U, U}},
    {"transposed matrices on a vector array give a column per element", {"float4 v[5] : c0"},
        [](auto& t, auto& s, auto h) { EXPECT_TRUE(t.setMatrixTransposeArray(s, h, TWO_MATRICES.data(), 2)); }, 0,
        {11, 21, 31, 41, 12, 22, 32, 42, 13, 23, 33, 43, 14, 24, 34, 44, 111, 121, 131, 141, U, U, U, U}},
    {"a transposed matrix on a struct clears the members after the first",
        {"struct { float4 a; float4 b; } s : c0"},
        [](auto& t, auto& s, auto h) { EXPECT_TRUE(t.setMatrixTranspose(s, h, M.data())); }, 0,
        {11, 21, 31, 41, 0, 0, 0, 0, U, U, U, U}},
    {"registers past the end of the file are dropped one by one", {"float4x4 m : c254"},
        [](auto& t, auto& s, auto h) { EXPECT_TRUE(t.setMatrix(s, h, M.data())); }, 254, {11, 21, 31, 41, 12, 22, 32, 42}},
};

TEST(GfxConstantPacking, RegistersMatchTheCase)
{
    for (const PackCase& testCase : PACK_CASES) {
        SCOPED_TRACE(testCase.what);
        // A new fixture per case refills the registers with 99. Sharing one would let values from
        // an earlier case pass for untouched or written registers.
        Fixture fixture(testCase.declarations);
        ASSERT_NE(fixture.table, nullptr);
        testCase.set(*fixture.table, fixture.registers, fixture.handle());
        // Only as many registers are read as the case lists. For the matrix at c254 that is two,
        // which keeps the read itself inside the register file.
        EXPECT_EQ(fixture.floats(testCase.start, static_cast<int32_t>(testCase.expected.size() / 4)),
            testCase.expected);
    }
}

// An integer register feeds shader loops, which take their count from x, their start from y and
// their step from z. Components the constant does not cover therefore default to 0, 1, 0 rather
// than to zeros alone, so 7 becomes 7 0 1 0 and the pair 5, 6 becomes 5 6 1 0.
TEST(GfxConstantPacking, IntRegistersPadWithTheLoopStep)
{
    Fixture fixture({"int i : i0", "int2 v : i1"});
    ASSERT_NE(fixture.table, nullptr);
    EXPECT_TRUE(fixture.table->setInt(fixture.registers, fixture.table->constantByName({}, "i"), 7));
    const int32_t pair[2] = {5, 6};
    EXPECT_TRUE(fixture.table->setIntArray(fixture.registers, fixture.table->constantByName({}, "v"), pair));
    std::array<int32_t, 8> ints {};
    ASSERT_TRUE(fixture.registers.intConstants(GFX_SHADER_VERTEX, 0, ints.data(), 2));
    EXPECT_EQ(ints, (std::array<int32_t, 8> {7, 0, 1, 0, 5, 6, 1, 0}));
}

TEST(GfxConstantPacking, BoolRegistersHoldOneFlagEach)
{
    Fixture fixture({"bool b : b0", "bool flags[3] : b2"});
    ASSERT_NE(fixture.table, nullptr);
    const int32_t all[5] = {1, 1, 1, 1, 1};
    // All five flags start as 1, because the fixture marks float registers only. Any flag a setter
    // misses, and b1 which no constant covers, then reads back as 1.
    fixture.registers.setBoolConstants(GFX_SHADER_VERTEX, 0, all, 5);
    EXPECT_TRUE(fixture.table->setBool(fixture.registers, fixture.table->constantByName({}, "b"), false));
    const int32_t flags[3] = {0, 5, 0};
    EXPECT_TRUE(fixture.table->setBoolArray(fixture.registers, fixture.table->constantByName({}, "flags"), flags));
    std::array<int32_t, 5> bools {};
    ASSERT_TRUE(fixture.registers.boolConstants(GFX_SHADER_VERTEX, 0, bools.data(), 5));
    // b0 was set to false, b1 is the gap left alone, and b2 to b4 hold the array 0, 5, 0 with the
    // 5 reduced to 1.
    EXPECT_EQ(bools, (std::array<int32_t, 5> {0, 1, 0, 1, 0}));
}

TEST(GfxConstantPacking, PixelProgramsWriteThePixelStage)
{
    const std::vector<uint8_t> bytecode = test::pixelShaderDeclaring({"float4 color : c3"});
    const auto table = GfxConstantTable::read(bytecode, "pixel");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->stage(), GFX_SHADER_PIXEL);
    // These registers are not filled with 99, so the vertex stage is expected to read as zero at
    // the end.
    GfxConstantRegisters registers;
    // The setter takes no stage argument; the stage comes from the program the table was read
    // from. Index c3 exists in both stages, so a write to the wrong one would show up in the reads
    // below.
    ASSERT_TRUE(table->setVector(registers, table->constant({}, 0), VECTOR.data()));
    std::array<float, 4> pixel {};
    std::array<float, 4> vertex {};
    registers.floatConstants(GFX_SHADER_PIXEL, 3, pixel.data(), 1);
    registers.floatConstants(GFX_SHADER_VERTEX, 3, vertex.data(), 1);
    EXPECT_EQ(pixel, VECTOR);
    EXPECT_EQ(vertex, (std::array<float, 4> {}));
}

// Refusal means a false result, unlike a type mismatch on a float constant, which returns true
// without writing. Three handles are tried: an empty one, number 57 in a table with a single
// constant, and a valid handle whose constant is a sampler and so has no value to set.
TEST(GfxConstantPacking, SettersRefuseHandlesThatNameNothingAndSamplers)
{
    Fixture fixture({"sampler2D s : s0"});
    ASSERT_NE(fixture.table, nullptr);
    EXPECT_FALSE(fixture.table->setFloat(fixture.registers, GfxConstantHandle(), 1.0f));
    EXPECT_FALSE(fixture.table->setMatrix(fixture.registers, GfxConstantHandle(57), M.data()));
    EXPECT_FALSE(fixture.table->setFloat(fixture.registers, fixture.handle(), 1.0f));
    EXPECT_FALSE(fixture.table->setMatrix(fixture.registers, fixture.handle(), M.data()));
}

} // namespace
} // namespace kv::platform
