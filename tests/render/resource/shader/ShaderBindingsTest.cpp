// Constant bindings: which constants of a program bind to which shader
// variable, how setters mark changes, what uploads write into the register
// files, and array settings beyond the storage.
#include "render/resource/shader/ShaderProgram.h"

#include "core/log/Logger.h"
#include "platform/gfx/GfxMath.h"
#include "platform/gfx/shader/GfxConstantRegisters.h"
#include "render/resource/shader/Container.h"
#include "render/resource/shader/ShaderDatabase.h"
#include "render/resource/shader/ShaderGlobals.h"
#include "render/resource/shader/ShaderTestPackage.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace kv {
namespace {

using namespace platform;

// A vertex program reading the constants declared in `declarations`.
std::vector<uint8_t> vertexProgramWith(const std::string& declarations)
{
    // The declarations go in front of the program text, so they have to end in a newline;
    // otherwise "vs_2_0" would join the last declaration line. The instructions use none of the
    // declared constants, which lets a test vary the declarations alone.
    return test::assembleProgram(declarations + "vs_2_0\n"
                                                "dcl_position v0\n"
                                                "mov oPos, v0\n");
}

// Each test gets a new fixture, so no package entry, binding or register value carries over. Tests
// that need one program call load(); those that need several, or another kind or profile, fill a
// load context themselves.
class ShaderBindings : public testing::Test {
protected:
    // Vertex slot 6 loaded from a package holding `body` under its key.
    ShaderProgram& load(const std::vector<uint8_t>& body)
    {
        // The key is the profile followed by the program name, "vs_2_0" + "VS_HDR_plain", the name
        // that slot 6 yields in prepare(). The checks here are EXPECT because an ASSERT cannot be
        // used in a function that returns a value.
        EXPECT_TRUE(package.insert("vs_2_0VS_HDR_plain", body));
        program.prepare(ShaderProgram::KIND_VERTEX, 6, {}, 0, database);
        ShaderLoadContext context;
        context.package = &package;
        context.vertexProfile = "vs_2_0";
        context.variables = &variables;
        context.globals = &globals;
        EXPECT_TRUE(program.load(context, false)) << log->lastText();
        return program;
    }

    // `index` counts registers of four floats, not floats, and so does the trailing 1. The array
    // starts at zero, so a refused read fails the EXPECT without returning uninitialised floats.
    std::array<float, 4> vertexRegister(int32_t index) const
    {
        std::array<float, 4> value {};
        EXPECT_TRUE(registers.floatConstants(GFX_SHADER_VERTEX, index, value.data(), 1));
        return value;
    }

    // Declared ahead of `variables`, because building that table already writes messages. The log
    // is therefore not empty when a test body starts, and tests compare record counts with one
    // taken beforehand.
    ScopedLogger log;
    ShaderDatabase database;
    ShaderVariableTable variables;
    ShaderGlobals globals;
    Container package {"render shaders", 79};
    ShaderProgram program;
    GfxConstantRegisters registers;
};

TEST(ShaderVariableTableTest, FindsLowerCasedNamesAndLogsItsEmptySlots)
{
    // The log has to exist before the table, which reports its unmapped slots while it is
    // constructed.
    ScopedLogger log;
    const ShaderVariableTable table;
    // An ASSERT, since the next two lines index records 0 and 1.
    ASSERT_EQ(log->recordCount(), 2);
    EXPECT_EQ(log->record(0).text, " Shader Variables Mapper: found unmapped variable at index 41");
    EXPECT_EQ(log->record(1).text, " Shader Variables Mapper: found unmapped variable at index 42");
    EXPECT_EQ(table.find("mworld"), SV_WORLD);
    EXPECT_EQ(table.find("vtt0"), SV_TT0);
    // find() does not fold case itself. Its callers have to pass lower-cased names, as loading a
    // program must do for the mixed-case constants in the next test to bind.
    EXPECT_EQ(table.find("mWorld"), ShaderVariableTable::NOT_FOUND) << "lookups take lower-cased names";
    EXPECT_EQ(table.find(""), ShaderVariableTable::NOT_FOUND);
}

TEST_F(ShaderBindings, ConstantsBindByTheirNameInAnyCase)
{
    // The expected kind follows from the declared shape: a matrix with an element count becomes a
    // matrix array, a four-component vector a vector, a single float a scalar. The first two rows
    // differ only in the case of the name.
    struct Case {
        const char* declaration;
        int32_t variable;
        VertexDataKind kind;
    };
    const Case cases[] = {
        {"//! float4x4 mWorld : c0\n", SV_WORLD, VERTEX_DATA_MATRIX},
        {"//! float4x4 MWORLD : c0\n", SV_WORLD, VERTEX_DATA_MATRIX},
        {"//! float4 vTT0 : c0\n", SV_TT0, VERTEX_DATA_VECTOR},
        {"//! float fTime : c0\n", SV_TIME, VERTEX_DATA_SCALAR},
        {"//! row_major float4x3 mBones[78] : c0\n", SV_BONES, VERTEX_DATA_MATRIX_ARRAY},
    };
    for (const Case& c : cases) {
        // All cases use the same package key, so each one gets its own container and program; a
        // binding found can then come only from the declaration under test.
        Container own("render shaders", 79);
        ShaderProgram loaded;
        ASSERT_TRUE(own.insert("vs_2_0VS_HDR_plain", vertexProgramWith(c.declaration)));
        loaded.prepare(ShaderProgram::KIND_VERTEX, 6, {}, 0, database);
        // The braces fill the context by position: package, vertex profile, pixel profile (empty
        // here), variables, globals.
        ASSERT_TRUE(loaded.load({&own, "vs_2_0", {}, &variables, &globals, 0}, false)) << c.declaration;
        const VertexData* binding = loaded.binding(c.variable);
        ASSERT_NE(binding, nullptr) << c.declaration;
        EXPECT_EQ(binding->kind(), c.kind) << c.declaration;
    }
}

TEST_F(ShaderBindings, ASamplerBindingHoldsItsSamplerRegister)
{
    ASSERT_TRUE(package.insert("ps_2_0PS_PP_BLACKWHITE", test::assembleProgram("//! sampler2D sLightMap : s3\n"
                                                                                 "ps_2_0\n"
                                                                                 "dcl_2d s3\n"
                                                                                 "dcl t0.xy\n"
                                                                                 "texld r0, t0, s3\n"
                                                                                 "mov oC0, r0\n")));
    program.prepare(ShaderProgram::KIND_PIXEL, 26, {}, 0, database);
    ASSERT_TRUE(program.load({&package, {}, "ps_2_0", &variables, &globals, 0}, false)) << log->lastText();
    const VertexData* sampler = program.binding(SV_LIGHT_MAP);
    ASSERT_NE(sampler, nullptr);
    EXPECT_EQ(sampler->kind(), VERTEX_DATA_SAMPLER);
    // The 3 comes from ": s3" in the declaration. A single sampler takes one register, so the
    // second entry stays at -1.
    EXPECT_EQ(sampler->registers()[0], 3);
    EXPECT_EQ(sampler->registers()[1], -1);
}

TEST_F(ShaderBindings, AProgramOfAKindThePassBuildsNoNameForIsNotLookedUp)
{
    ASSERT_TRUE(package.insert("vs_2_0VS_HDR_plain", test::tinyVertexProgram()));
    program.prepare(ShaderProgram::KIND_VERTEX, 6, {}, 0, database);
    // The package does hold the program, so the failure comes from the empty vertex profile and
    // not from a missing entry. The pixel profile that is given must not be used in its place.
    EXPECT_FALSE(program.load({&package, {}, "ps_2_0", &variables, &globals, 0}, false));
    EXPECT_EQ(log->lastText(), "Can't load vertex shader [VS_HDR_plain]: no profile to look it up with");
}

TEST_F(ShaderBindings, AConstantOutsideTheVocabularyGetsNoBindingAndNoMessage)
{
    // Counted before load(), so that a message written while loading would show in the comparison
    // at the end.
    const int32_t before = log->recordCount();
    ShaderProgram& loaded = load(vertexProgramWith("//! float4 vMyPrivateTint : c0\n"));
    for (int32_t variable = 0; variable < ShaderVariableTable::COUNT; ++variable) {
        EXPECT_EQ(loaded.binding(variable), nullptr) << variable;
    }
    EXPECT_EQ(log->recordCount(), before);
}

TEST_F(ShaderBindings, SettersMarkOnlyChanges)
{
    ShaderProgram& loaded = load(vertexProgramWith("//! float4 vTT0 : c0\n"));
    VertexData& tt0 = *loaded.binding(SV_TT0);
    // This leaves the binding clean, so the dirty() checks below report what the setters did and
    // not the state after loading.
    tt0.upload(registers, false);
    tt0.setValues(0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(tt0.dirty()) << "the stored value";
    const float same[3] = {0.0f, 0.0f, 0.0f};
    // The stored value is (0, 0, 0, 0), and setVector3 stores w as 1 when it does store. As x, y
    // and z match, nothing is stored or marked, although w would have changed.
    tt0.setVector3(same);
    EXPECT_FALSE(tt0.dirty()) << "only x, y and z are compared";
    const float xyz[3] = {1.0f, 2.0f, 3.0f};
    tt0.setVector3(xyz);
    EXPECT_TRUE(tt0.dirty());
    // With true, an upload sends the binding only when it is dirty, and clears the mark. With
    // false it does not wait for a change.
    tt0.upload(registers, true);
    EXPECT_EQ(vertexRegister(0), (std::array<float, 4> {1.0f, 2.0f, 3.0f, 1.0f}));
    // The revision moves when registers are written, so an equal revision shows that the second
    // upload was skipped, which equal register values could not show.
    const uint64_t revision = registers.revision(GFX_SHADER_VERTEX);
    tt0.upload(registers, true);
    EXPECT_EQ(registers.revision(GFX_SHADER_VERTEX), revision) << "nothing changed";
}

TEST_F(ShaderBindings, ViewProjectionModeMultipliesByTheGlobals)
{
    // These two elements make the order of multiplication visible. In view * projection, element
    // (3, 0) contains the term 5 * 2 = 10; in the reverse order the 5 would be multiplied by
    // projection (3, 3) instead.
    globals.view.at(3, 0) = 5.0f;
    globals.projection.at(0, 0) = 2.0f;
    // Being row_major, the constant keeps matrix row r in register r, which is what lets the loop
    // below compare by row and column without transposing.
    ShaderProgram& loaded = load(vertexProgramWith("//! row_major float4x4 mWorldViewProjection : c0\n"));
    VertexData& matrix = *loaded.binding(SV_WORLD_VIEW_PROJECTION);
    matrix.setMatrix(GfxMatrix::identity(), MATRIX_VIEW_PROJECTION);
    matrix.upload(registers, false);
    const GfxMatrix expected = gfxMultiply(globals.view, globals.projection);
    for (int32_t row = 0; row < 4; ++row) {
        const std::array<float, 4> value = vertexRegister(row);
        for (int32_t column = 0; column < 4; ++column) {
            EXPECT_FLOAT_EQ(value[static_cast<size_t>(column)], expected.at(row, column)) << row << column;
        }
    }
}

// What a vector or matrix binding's uploads leave in the registers is what
// the table's setter leaves with the binding's value, whether the binding
// writes its register run straight (float constants) or through the setter
// (the others): across changes of value and mode, unchanged settings and a
// value changed and then restored.
TEST_F(ShaderBindings, UploadsLeaveWhatTheTableSetterLeaves)
{
    struct Case {
        const char* declaration;
        int32_t variable;
    };
    // Besides layouts and element types, the rows cover the end of a 256-register file: a 4x4
    // matrix at c254 would run on to c257, c255 is the last register, and c256 lies just past it.
    const Case cases[] = {
        {"//! float4x4 mWorld : c0\n", SV_WORLD},
        {"//! row_major float4x4 mWorld : c4\n", SV_WORLD},
        {"//! float4x3 mWorld : c8\n", SV_WORLD},
        {"//! float4x4 mWorld : c0[2]\n", SV_WORLD},
        {"//! float4x4 mWorld : c254\n", SV_WORLD},
        {"//! int4x4 mWorld : c0\n", SV_WORLD},
        {"//! float4 vTT0 : c3\n", SV_TT0},
        {"//! float3 vTT0 : c255\n", SV_TT0},
        {"//! float4 vTT0 : c256\n", SV_TT0},
        {"//! int4 vTT0 : c3\n", SV_TT0},
        {"//! bool4 vTT0 : c3\n", SV_TT0},
    };
    globals.view.at(3, 1) = -2.5f;
    GfxMatrix first = GfxMatrix::identity();
    first.at(3, 0) = 7.0f;
    // Negative zero equals 0.0f as a float but has different bytes. The registers are compared
    // with memcmp, so losing the sign on either path would fail the test.
    first.at(0, 2) = -0.0f;
    GfxMatrix second = first;
    // In MATRIX_VIEW mode this element meets the view's -2.5 and adds 0.25 * -2.5 = -0.625 to
    // element (1, 1), so leaving out the multiplication shows.
    second.at(1, 3) = 0.25f;
    struct MatrixStep {
        const GfxMatrix* matrix;
        int32_t mode;
    };
    // Step 1 repeats step 0 and must send nothing, step 3 restores the first value, and step 5
    // changes the mode alone, which must count as a change too.
    const MatrixStep matrixSteps[] = {{&first, MATRIX_PLAIN}, {&first, MATRIX_PLAIN}, {&second, MATRIX_TRANSPOSED},
        {&first, MATRIX_PLAIN}, {&second, MATRIX_VIEW}, {&second, MATRIX_TRANSPOSED}};
    const std::array<float, 4> a {1.0f, -2.0f, 3.5f, 0.5f};
    // Differs from `a` in w alone, so setVector4 has to compare all four components.
    const std::array<float, 4> b {1.0f, -2.0f, 3.5f, 9.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.declaration);
        Container own("render shaders", 79);
        ShaderProgram loaded;
        ASSERT_TRUE(own.insert("vs_2_0VS_HDR_plain", vertexProgramWith(c.declaration)));
        loaded.prepare(ShaderProgram::KIND_VERTEX, 6, {}, 0, database);
        ASSERT_TRUE(loaded.load({&own, "vs_2_0", {}, &variables, &globals, 0}, false));
        VertexData* binding = loaded.binding(c.variable);
        ASSERT_NE(binding, nullptr);
        const GfxConstantTable& table = *loaded.constants();
        // Each program here declares one constant, so index 0 is the one under test.
        const GfxConstantHandle handle = table.constant({}, 0);
        GfxConstantRegisters actual;
        GfxConstantRegisters expected;
        // Comparing the whole float file also catches writes to neighbouring registers. The
        // revision adds what bytes cannot show: a write too many that stores the same values.
        const auto compare = [&](size_t step) {
            SCOPED_TRACE(step);
            const size_t floats = 4 * GFX_VERTEX_FLOAT_CONSTANTS;
            EXPECT_EQ(std::memcmp(actual.floatData(GFX_SHADER_VERTEX), expected.floatData(GFX_SHADER_VERTEX),
                          floats * sizeof(float)),
                0);
            EXPECT_EQ(actual.revision(GFX_SHADER_VERTEX), expected.revision(GFX_SHADER_VERTEX));
        };
        if (c.variable == SV_WORLD) {
            for (size_t step = 0; step < std::size(matrixSteps); ++step) {
                const MatrixStep& s = matrixSteps[step];
                binding->setMatrix(*s.matrix, s.mode);
                // The reference is written exactly when the binding should send: at step 0, where
                // upload gets false, and whenever a setter marked a change. This has to be read
                // before upload(), which clears the mark.
                if (binding->dirty() || step == 0) {
                    // The reference does the view multiplication by hand, since the table's
                    // setters know nothing of modes. Their results are dropped because what counts
                    // is the register contents, also for runs that pass the end of the file.
                    const GfxMatrix value =
                        s.mode == MATRIX_VIEW ? gfxMultiply(*s.matrix, globals.view) : *s.matrix;
                    (void)(s.mode == MATRIX_TRANSPOSED ? table.setMatrixTranspose(expected, handle, value.m.data())
                                                       : table.setMatrix(expected, handle, value.m.data()));
                }
                binding->upload(actual, step != 0);
                compare(step);
            }
            continue;
        }
        const std::array<float, 4> values[] = {a, a, b, a, {a[0], a[1], a[2], 1.0f}};
        for (size_t step = 0; step < std::size(values); ++step) {
            // The last step uses setVector3 with the x, y and z already stored by step 3. The
            // binding stays clean, so neither file is written and w is not replaced by the 1.0 in
            // the last entry.
            if (step + 1 == std::size(values)) {
                binding->setVector3(a.data());
            } else {
                binding->setVector4(values[step].data());
            }
            if (binding->dirty() || step == 0) {
                (void)table.setVector(expected, handle, values[step].data());
            }
            binding->upload(actual, step != 0);
            compare(step);
        }
    }
}

TEST_F(ShaderBindings, AMatrixArrayIsSentOncePerSetting)
{
    ShaderProgram& loaded = load(vertexProgramWith("//! float4x3 mBones[60] : c0\n"));
    VertexData& bones = *loaded.binding(SV_BONES);
    bones.upload(registers, false); // every binding right after the program became current
    GfxMatrix bone;
    // Every bone gets its own index as translation, so a register read back tells which element it
    // came from.
    for (int32_t i = 0; i < 60; ++i) {
        bone.at(3, 0) = static_cast<float>(i);
        bones.setMatrixAt(bone, i);
    }
    uint64_t revision = registers.revision(GFX_SHADER_VERTEX);
    bones.upload(registers, true);
    EXPECT_GT(registers.revision(GFX_SHADER_VERTEX), revision);
    // A column-major float4x3 takes three registers, one per column, so bone 59 starts at register
    // 59 * 3 = 177. That register holds column 0, whose fourth component is element (3, 0), set to
    // 59.
    EXPECT_FLOAT_EQ(vertexRegister(59 * 3)[3], 59.0f) << "the last bone's translation";
    revision = registers.revision(GFX_SHADER_VERTEX);
    bones.upload(registers, true);
    // Even false does not send a clean array again, unlike what step 0 of the test above expects
    // of a single vector or matrix.
    bones.upload(registers, false);
    EXPECT_EQ(registers.revision(GFX_SHADER_VERTEX), revision) << "an array is sent once per setting";
}

TEST_F(ShaderBindings, ArrayElementsBeyondTheStorageAreIgnoredAndLoggedOnce)
{
    ShaderProgram& loaded = load(vertexProgramWith("//! row_major float4x3 mBones[78] : c0\n"
                                                   "//! float4 vParticleOffset[2] : c240\n"));
    VertexData& bones = *loaded.binding(SV_BONES);
    // Clears the mark left from loading, so the dirty() check below speaks of the two refused
    // settings alone.
    bones.upload(registers, false);
    const int32_t before = log->recordCount();
    // The limit is the binding's storage of 300 elements, not the 78 declared, so 300 is the first
    // index refused. The -1 after it is refused as well but adds no second message.
    bones.setMatrixAt(GfxMatrix::identity(), 300);
    bones.setMatrixAt(GfxMatrix::identity(), -1);
    EXPECT_FALSE(bones.dirty());
    EXPECT_EQ(log->recordCount(), before + 1);
    EXPECT_EQ(log->lastText(), "Shader variable [mbones]: element 300 is outside its 300 elements; ignored");
    const float point[3] = {1.0f, 2.0f, 3.0f};
    VertexData& offsets = *loaded.binding(54);
    // The message is held back per binding: this one still logs, although the bones have already
    // done so. Its storage ends at element 31, which is accepted below even though the program
    // declares two elements.
    offsets.setVectorAt(point, 32);
    EXPECT_EQ(log->recordCount(), before + 2);
    offsets.setVectorAt(point, 31);
    EXPECT_TRUE(offsets.dirty());
}

// A program holds its body after the package it came from is emptied or
// loaded again, whether the package was read from a file (its entries borrow
// from one body) or filled by the tools (each entry owns its bytes).
TEST_F(ShaderBindings, AProgramKeepsItsBodyWhenThePackageGoes)
{
    const std::vector<uint8_t> body = vertexProgramWith("//! float4x4 mWorld : c0\n");
    for (const bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile);
        // Declared before the container, so the directory is removed after the container is gone.
        test::TempDir dir;
        Container source("render shaders", 79);
        ASSERT_TRUE(source.insert("vs_2_0VS_HDR_plain", body));
        if (fromFile) {
            ASSERT_TRUE(writeContainerFile(source, dir.file("shaders.0050"), true));
            source.setPath(dir.file("shaders.0050"));
            ASSERT_TRUE(source.load());
        }
        ShaderProgram loaded;
        loaded.prepare(ShaderProgram::KIND_VERTEX, 6, {}, 0, database);
        ASSERT_TRUE(loaded.load({&source, "vs_2_0", {}, &variables, &globals, 0}, false)) << log->lastText();
        // Everything checked below is read after the package has let go of its entries, so it has
        // to come from what the program itself holds.
        source.clear();
        const VertexData* world = loaded.binding(SV_WORLD);
        ASSERT_NE(world, nullptr);
        EXPECT_EQ(world->kind(), VERTEX_DATA_MATRIX);
        // The form of std::equal with both ends also compares the lengths, so a shortened body
        // fails too.
        EXPECT_TRUE(std::equal(body.begin(), body.end(), loaded.body().begin(), loaded.body().end()));
    }
}

} // namespace
} // namespace kv
