// The "//!" declaration lines of shader assembly sources.
#include "platform/gfx/shader/GfxConstantTable.h"
#include "platform/gfx/shader/GfxShaderAssembler.h"
#include "platform/gfx/shader/GfxShaderDeclarations.h"

#include <gtest/gtest.h>

namespace kv::platform {
namespace {

// One declaration line and what parsing must give for it. `count` is the registers of the whole
// constant, all array elements together, while `rows` and `columns` describe a single element.
struct LineCase {
    const char* line;
    GfxParameterClass parameterClass;
    GfxParameterType type;
    int32_t rows;
    int32_t columns;
    int32_t elements;
    GfxRegisterSet set;
    int32_t index;
    int32_t count;
};

TEST(GfxShaderDeclarations, ReadsShapesAndRegisters)
{
    // The register count follows from the layout. A column_major float4x3 needs 3 registers, so 60
    // of them take 180; a row_major one needs 4, so 2 take 8. A number in brackets after the
    // register sets the count itself, as c10[3] gives 3 where the matrix would take 4. In the
    // struct, `a` takes 1 register and `b[2]` takes 2, so three elements take 9, and its columns
    // add up to 4 + 2 = 6.
    const LineCase cases[] = {
        {"float f : c3", GFX_CLASS_SCALAR, GFX_TYPE_FLOAT, 1, 1, 1, GFX_REGISTER_FLOAT4, 3, 1},
        {"float3 v : c0", GFX_CLASS_VECTOR, GFX_TYPE_FLOAT, 1, 3, 1, GFX_REGISTER_FLOAT4, 0, 1},
        {"float4x4 m : c0", GFX_CLASS_MATRIX_COLUMNS, GFX_TYPE_FLOAT, 4, 4, 1, GFX_REGISTER_FLOAT4, 0, 4},
        {"column_major float4x3 m[60] : c8", GFX_CLASS_MATRIX_COLUMNS, GFX_TYPE_FLOAT, 4, 3, 60, GFX_REGISTER_FLOAT4,
            8, 180},
        {"row_major float4x3 m[2] : c8", GFX_CLASS_MATRIX_ROWS, GFX_TYPE_FLOAT, 4, 3, 2, GFX_REGISTER_FLOAT4, 8, 8},
        {"float4x4 m : c10[3]", GFX_CLASS_MATRIX_COLUMNS, GFX_TYPE_FLOAT, 4, 4, 1, GFX_REGISTER_FLOAT4, 10, 3},
        {"int4 i : i2", GFX_CLASS_VECTOR, GFX_TYPE_INT, 1, 4, 1, GFX_REGISTER_INT4, 2, 1},
        {"bool b[3] : b1", GFX_CLASS_SCALAR, GFX_TYPE_BOOL, 1, 1, 3, GFX_REGISTER_BOOL, 1, 3},
        {"bool2 b : b0", GFX_CLASS_VECTOR, GFX_TYPE_BOOL, 1, 2, 1, GFX_REGISTER_BOOL, 0, 2},
        {"sampler2D s : s4", GFX_CLASS_OBJECT, GFX_TYPE_SAMPLER2D, 1, 1, 1, GFX_REGISTER_SAMPLER, 4, 1},
        {"  samplerCUBE  cube:s1 ", GFX_CLASS_OBJECT, GFX_TYPE_SAMPLERCUBE, 1, 1, 1, GFX_REGISTER_SAMPLER, 1, 1},
        {"struct { float4 a; float b[2]; } s[3] : c20", GFX_CLASS_STRUCT, GFX_TYPE_VOID, 1, 6, 3,
            GFX_REGISTER_FLOAT4, 20, 9},
    };
    for (const LineCase& testCase : cases) {
        SCOPED_TRACE(testCase.line);
        GfxShaderDeclaration declaration;
        std::string error;
        // The parser's message is printed on failure, and the test stops there because the fields
        // of an unparsed declaration would mean nothing.
        ASSERT_TRUE(GfxShaderDeclarations::parseLine(testCase.line, &declaration, &error)) << error;
        EXPECT_EQ(declaration.type.parameterClass, testCase.parameterClass);
        EXPECT_EQ(declaration.type.type, testCase.type);
        EXPECT_EQ(declaration.type.rows, testCase.rows);
        EXPECT_EQ(declaration.type.columns, testCase.columns);
        EXPECT_EQ(declaration.type.elements, testCase.elements);
        EXPECT_EQ(declaration.registerSet, testCase.set);
        EXPECT_EQ(declaration.registerIndex, testCase.index);
        EXPECT_EQ(declaration.registerCount, testCase.count);
    }
}

TEST(GfxShaderDeclarations, RefusesLinesThatDoNotParse)
{
    // The lines cover missing parts, unknown register letters and types, sizes out of range
    // (float5, 4x0, an array of 0), unclosed brackets and braces, and text after the end. Two pair
    // a type with the wrong register set: a sampler in c0 and a float in s0. The struct lines are
    // an empty body, a member without its semicolon, a sampler member and a missing closing brace.
    const char* const lines[] = {
        "",
        "float",
        "float f",
        "float f c0",
        "float f : x0",
        "float f : c",
        "float f : c-1",
        "float5 f : c0",
        "float4x0 m : c0",
        "double d : c0",
        "float f[0] : c0",
        "float f[ : c0",
        "float f : c0[",
        "float f : c0 junk",
        "sampler2D s : c0",
        "float f : s0",
        "struct { } s : c0",
        "struct { float a } s : c0",
        "struct { sampler2D t; } s : c0",
        "struct { float a; s : c0",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        GfxShaderDeclaration declaration;
        std::string error;
        EXPECT_FALSE(GfxShaderDeclarations::parseLine(line, &declaration, &error));
        // A refusal must also say why, since callers have only this text to show.
        EXPECT_FALSE(error.empty());
    }
}

TEST(GfxShaderDeclarations, SourcesNameTheLineThatFails)
{
    std::vector<GfxShaderDeclaration> declarations;
    std::string error;
    const std::string source = "//! float4 a : c0\n// a comment\n  //! float4 b : c1\nvs_2_0\n//! bad : c2\n";
    EXPECT_FALSE(GfxShaderDeclarations::parse(source, &declarations, &error));
    // `rfind` with position 0 can match only at the very start, which makes this a prefix test.
    EXPECT_EQ(error.rfind("line 5: ", 0), 0u) << error;

    // The vector from the failed parse is passed in again, so the size of 2 also shows that
    // nothing from that parse is left over. The last line has no newline and must still be read.
    ASSERT_TRUE(GfxShaderDeclarations::parse("//! float4 a : c0\n//! float4 b : c1", &declarations, &error));
    ASSERT_EQ(declarations.size(), 2u);
    EXPECT_EQ(declarations[1].name, "b");
}

TEST(GfxShaderAssembler, ReportsAssemblyErrorsWithTheFileName)
{
    std::vector<uint8_t> bytecode;
    std::string errors;
    EXPECT_FALSE(GfxShaderAssembler::assemble("broken.asm", "vs_2_0\nfrobnicate r0, v0\n", &bytecode, &errors));
    // No partial program may be left behind when the assembler refuses the source.
    EXPECT_TRUE(bytecode.empty());
    EXPECT_EQ(errors.rfind("broken.asm:", 0), 0u) << errors;

    // A faulty declaration fails the assembly as well, with the file name put before the line
    // number. The error string still holds the text of the first failure, so the prefix shows that
    // it was replaced.
    EXPECT_FALSE(GfxShaderAssembler::assemble("decl.asm", "//! float4 : c0\nvs_2_0\n", &bytecode, &errors));
    EXPECT_EQ(errors.rfind("decl.asm: line 1", 0), 0u) << errors;
}

// Definitions reach both the code and the declarations: a declaration in a
// block the definitions leave out is not declared, macros in a declaration
// are expanded, and a directive may go on over several lines.
TEST(GfxShaderAssembler, DefinitionsChooseTheCodeAndTheDeclarations)
{
    // The first #if is split by a backslash inside the declarations, and the same condition stands
    // on one line in the code. Both must come out alike, or the code would read a register whose
    // constant is not declared.
    const std::string source = "//! float4 vAlways : c0\n"
                               "#if BONES > 1 \\\n"
                               "    && LIGHT\n"
                               "//! float4x3 mBones[MAX_BONES] : c8\n"
                               "#else\n"
                               "//! float4 vPlain : c1 // a note\n"
                               "#endif\n"
                               "vs_2_0\n"
                               "dcl_position v0\n"
                               "#if BONES > 1 && LIGHT\n"
                               "mov oPos, c8\n"
                               "#else\n"
                               "mov oPos, c1\n"
                               "#endif\n";
    // `names` lists the constants expected in order, and `lastCount` is the register count of the
    // last one, the one the definitions choose.
    struct Case {
        std::vector<GfxShaderDefine> defines;
        std::vector<std::string> names;
        int32_t lastCount;
        const char* what;
    };
    // With MAX_BONES at 78, mBones takes 78 * 3 = 234 registers. In the second case BONES > 1
    // holds and only LIGHT, on the continued line, is false; losing that line would choose mBones.
    // The third case leaves MAX_BONES undefined, which is no error because its declaration is in
    // the block left out.
    const Case cases[] = {
        {{{"BONES", "2"}, {"LIGHT", "1"}, {"MAX_BONES", "78"}}, {"vAlways", "mBones"}, 234, "skinned and lit"},
        {{{"BONES", "2"}, {"LIGHT", "0"}, {"MAX_BONES", "78"}}, {"vAlways", "vPlain"}, 1, "the condition's second line"},
        {{{"BONES", "0"}, {"LIGHT", "1"}}, {"vAlways", "vPlain"}, 1, "MAX_BONES is never needed"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytecode;
        std::string errors;
        ASSERT_TRUE(GfxShaderAssembler::assemble("defines.asm", source, c.defines, &bytecode, &errors))
            << c.what << ": " << errors;
        const auto table = GfxConstantTable::read(bytecode, "defines");
        ASSERT_NE(table, nullptr) << c.what;
        // Checked before the names, so a constant that slipped in from the branch left out fails
        // here and the indexes below stay within the table.
        ASSERT_EQ(table->constantCount(), static_cast<int32_t>(c.names.size())) << c.what;
        for (size_t i = 0; i < c.names.size(); ++i) {
            const GfxConstantDesc* desc = table->desc(table->constant({}, static_cast<int32_t>(i)));
            ASSERT_NE(desc, nullptr) << c.what;
            EXPECT_EQ(desc->name, c.names[i]) << c.what;
            if (i + 1 == c.names.size()) {
                EXPECT_EQ(desc->registerCount, c.lastCount) << c.what;
            }
        }
    }
}

} // namespace
} // namespace kv::platform
