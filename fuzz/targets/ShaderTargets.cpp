// The shader package, and the compiled programs it holds: their token
// streams and constant tables.
#include "FuzzInput.h"
#include "FuzzTargets.h"
#include "NullGfx.h"

#include "platform/gfx/GfxShader.h"
#include "platform/gfx/gl/GlShaderTranslation.h"
#include "platform/gfx/shader/GfxConstantRegisters.h"
#include "platform/gfx/shader/GfxConstantTable.h"
#include "render/DebugScenePicture.h"
#include "render/shader/Container.h"

#include <array>
#include <vector>

namespace kv::fuzz {
namespace {

using platform::GfxConstantHandle;
using platform::GfxConstantTable;

// Enough values for any setter call below: four matrices.
constexpr int32_t MATRIX_COUNT = 4;
constexpr size_t VALUE_COUNT = 16 * MATRIX_COUNT;

// Every setter on one constant, as the renderer's bindings call them.
void setEveryWay(const GfxConstantTable& table, platform::GfxConstantSink& sink, GfxConstantHandle handle)
{
    std::array<float, VALUE_COUNT> floats{};
    std::array<int32_t, VALUE_COUNT> ints{};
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
        const GfxConstantHandle element = table.constantElement(handle, 1);
        setEveryWay(table, sink, handle);
        setEveryWay(table, sink, element);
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
    if (package.load()) {
        for (int32_t i = 0; i < package.count(); ++i)
            (void)package.find(package.entry(i).name.c_str(), true);
        (void)package.find("vs_2_0VS_Missing", true);
    }
    // The renderer's own use: its programs found by name, made into shaders
    // on a device, their constants looked up and a frame drawn.
    NullGfx gfx;
    if (!gfx.device())
        return;
    DebugScenePicture picture;
    if (picture.create(*gfx.device(), path))
        (void)picture.draw(0.5f);
}

void fuzzShaderConstants(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    const std::unique_ptr<GfxConstantTable> table = GfxConstantTable::read(input.bytes(), "fuzz");
    if (!table)
        return;
    platform::GfxConstantRegisters registers;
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
        if (platform::gfxFailed(platform::GfxShader::checkBytecode(input.bytes(), stage, &program)))
            continue;
        std::string error;
        (void)platform::GlShaderTranslation::translate(program, &error);
    }
}

} // namespace kv::fuzz
