// The shader package, and the compiled programs it holds: their token
// streams and constant tables.
#include "FuzzInput.h"
#include "FuzzTargets.h"
#include "NullGfx.h"

#include "platform/gfx/GfxShader.h"
#include "platform/gfx/gl/GlShaderTranslation.h"
#include "platform/gfx/shader/GfxConstantRegisters.h"
#include "platform/gfx/shader/GfxConstantTable.h"
#include "platform/gfx/shader/GfxDeviceConstantSink.h"
#include "render/device/mesh/DXStreamDeclarations.h"
#include "render/resource/shader/Container.h"
#include "render/resource/shader/ShaderDatabase.h"
#include "render/resource/shader/ShaderGlobals.h"
#include "render/resource/shader/ShaderProgram.h"
#include "render/device/state/DeviceStateCache.h"

#include <array>
#include <vector>

namespace kv::fuzz {
namespace {

using platform::GfxConstantHandle;
using platform::GfxConstantTable;

// Enough values for any setter call below: four matrices.
constexpr int32_t MATRIX_COUNT = 4;
// Four matrices of 16 floats and 16 vectors of 4 floats both come to 64 values, so one buffer
// serves the matrix-array and the vector-array setters. A larger count in those calls needs a
// larger buffer here, as they get a bare pointer.
constexpr size_t VALUE_COUNT = 16 * MATRIX_COUNT;

// Every setter on one constant, as the renderer's bindings call them.
void setEveryWay(const GfxConstantTable& table, platform::GfxConstantSink& sink, GfxConstantHandle handle)
{
    std::array<float, VALUE_COUNT> floats{};
    std::array<int32_t, VALUE_COUNT> ints{};
    // Floats run from 0 in halves to 31.5 and ints from 0 to 63, so no two values in a buffer are
    // equal.
    for (size_t i = 0; i < VALUE_COUNT; ++i) {
        floats[i] = static_cast<float>(i) * 0.5f;
        ints[i] = static_cast<int32_t>(i);
    }
    (void)table.setBool(sink, handle, true);
    (void)table.setBoolArray(sink, handle, ints);
    (void)table.setInt(sink, handle, 3);
    (void)table.setIntArray(sink, handle, ints);
    (void)table.setFloat(sink, handle, 1.5f);
    (void)table.setFloatArray(sink, handle, floats);
    (void)table.setVector(sink, handle, floats.data());
    (void)table.setVectorArray(sink, handle, floats.data(), MATRIX_COUNT * 4);
    (void)table.setMatrix(sink, handle, floats.data());
    (void)table.setMatrixArray(sink, handle, floats.data(), MATRIX_COUNT);
    (void)table.setMatrixTranspose(sink, handle, floats.data());
    (void)table.setMatrixTransposeArray(sink, handle, floats.data(), MATRIX_COUNT);
}

// Walks the constants of a table level by level: by index, by name, by
// element, setting each.
void useConstants(const GfxConstantTable& table, platform::GfxConstantSink& sink, GfxConstantHandle parent,
                  int32_t count, int32_t depth)
{
    for (int32_t i = 0; i < count; ++i) {
        const GfxConstantHandle handle = table.constant(parent, i);
        const platform::GfxConstantDesc* desc = table.desc(handle);
        if (!desc)
            continue;
        (void)table.constantByName(parent, desc->name);
        (void)table.constantByName(parent, desc->name + "[1]");
        (void)table.samplerIndex(handle);
        // Element 1 is asked for whether or not the constant is an array, so the setters also get
        // whatever handle a single constant yields.
        const GfxConstantHandle element = table.constantElement(handle, 1);
        setEveryWay(table, sink, handle);
        setEveryWay(table, sink, element);
        // Members are looked up below element 0, not below the constant itself. The depth test
        // bounds the recursion: from a start of 0 the deepest call runs at MAX_DEPTH, and a member
        // count of 0 ends a branch sooner.
        if (depth < GfxConstantTable::MAX_DEPTH)
            useConstants(table, sink, table.constantElement(handle, 0), desc->structMembers, depth + 1);
    }
}

} // namespace

void fuzzShaderPackage(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    const std::string path = input.file("shaders.0050");
    Container package("render shaders", 0);
    package.setPath(path);
    const bool loaded = package.load();
    if (loaded) {
        for (int32_t i = 0; i < package.count(); ++i)
            (void)package.find(package.entry(i).name.c_str(), true);
        (void)package.find("vs_2_0VS_Missing", true);
    }
    // The shader core's own use: each program loaded by its key, its
    // constants bound to the shader variables, every binding set and
    // uploaded, and its shader made on a device and handed to the state cache.
    NullGfx gfx;
    // The package lookups have run by now even when there is no device; the rest needs both a
    // device and a loaded package.
    if (!gfx.device() || !loaded)
        return;
    const ShaderDatabase database;
    const ShaderVariableTable variables;
    ShaderGlobals globals;
    DXStreamDeclarations declarations;
    // The cache is built on the declarations and then given the device of gfx, so both are
    // declared ahead of it and outlive it.
    DeviceStateCache cache(declarations);
    cache.reset(gfx.device(), false);
    // One register set serves all programs, so an upload lands on top of what earlier programs
    // left.
    platform::GfxConstantRegisters registers;
    std::array<float, 16> values {};
    for (int32_t i = 0; i < package.count(); ++i) {
        const std::string& key = package.entry(i).name;
        // Starting at position 0, rfind can match only at the front, which makes this a prefix
        // test. A vertex key needs vs_2_0 in full, a pixel key just ps_2_, so both ps_2_0 and
        // ps_2_a pass; other keys are skipped.
        const bool vertex = key.rfind("vs_2_0", 0) == 0;
        if (!vertex && key.rfind("ps_2_", 0) != 0)
            continue;
        ShaderProgram program;
        program.prepare(vertex ? ShaderProgram::KIND_VERTEX : ShaderProgram::KIND_PIXEL, 25, key.substr(6), 1,
            database);
        // The first six characters are the profile, vs_2_0 in vs_2_0VS_Missing. This is a view
        // into the key's text, so the key must stay alive while the context is in use.
        const std::string_view profile = std::string_view(key).substr(0, 6);
        // Only the profile of the program's own stage is filled; the other is an empty view.
        const ShaderLoadContext context {&package, vertex ? profile : std::string_view(),
            vertex ? std::string_view() : profile, &variables, &globals, 1};
        if (!program.load(context, true))
            continue;
        for (int32_t variable = 0; variable < ShaderVariableTable::COUNT; ++variable) {
            VertexData* binding = program.binding(variable);
            if (!binding)
                continue;
            // Each binding takes every kind of value in turn, whatever its type or size: the
            // indices 1, 31 and 40 are fixed, not fitted to it. The upload comes last, after all
            // the setters.
            binding->setValues(1.0f, 2.0f, 3.0f, 4.0f);
            binding->setMatrix(platform::GfxMatrix::identity(), MATRIX_VIEW_PROJECTION);
            binding->setMatrixAt(platform::GfxMatrix::identity(), 1);
            binding->setVectorAt(values.data(), 31);
            binding->setAt(0.5f, 40);
            binding->upload(registers, false);
        }
        platform::GfxDeviceConstantSink sink(*gfx.device());
        (void)program.commit(sink, cache);
        // Runs after the program's commit, which is where the cache is handed the shader.
        cache.commit();
        // The cache lives on to the next program while this one ends with the loop body, so it is
        // released from the cache first.
        program.release(&cache);
    }
}

void fuzzShaderConstants(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    const std::unique_ptr<GfxConstantTable> table = GfxConstantTable::read(input.bytes(), "fuzz");
    if (!table)
        return;
    // Plain registers serve as the sink, so constants are set without a device.
    platform::GfxConstantRegisters registers;
    // The empty handle as parent stands for the table's top level, which has constantCount
    // entries.
    useConstants(*table, registers, {}, table->constantCount(), 0);
    (void)table->constantByName({}, "a.b[2].c");
}

void fuzzShaderBytecode(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    // What a device does with a program it is given: check it for its stage,
    // then translate it.
    for (const platform::GfxShaderStage stage : {platform::GFX_SHADER_VERTEX, platform::GFX_SHADER_PIXEL}) {
        std::span<const uint8_t> program;
        // The same bytes are tried for both stages, so a failure in one moves on to the next
        // instead of returning. Only the span that the check filled in is translated.
        if (platform::gfxFailed(platform::GfxShader::checkBytecode(input.bytes(), stage, &program)))
            continue;
        std::string error;
        (void)platform::GlShaderTranslation::translate(program, &error);
    }
}

} // namespace kv::fuzz
