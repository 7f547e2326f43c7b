/*
 * Turns short shader sources into bytecode for the tests: declarations become "//!" lines in front
 * of a minimal program, and the assembler's own errors are reported as test failures.
 */
#include "platform/gfx/shader/ShaderSources.h"

#include "platform/gfx/shader/GfxShaderAssembler.h"

#include <gtest/gtest.h>

namespace kv::test {

std::vector<uint8_t> assembleShader(const std::string& source)
{
    std::vector<uint8_t> bytecode;
    std::string errors;
    // EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
    // returns one.
    EXPECT_TRUE(platform::GfxShaderAssembler::assemble("test.asm", source, &bytecode, &errors)) << errors;
    return bytecode;
}

namespace {

std::string declarationLines(const std::vector<std::string>& declarations)
{
    std::string lines;
    for (const std::string& declaration : declarations) {
        lines += "//! " + declaration + "\n";
    }
    return lines;
}

} // namespace

std::vector<uint8_t> vertexShaderDeclaring(const std::vector<std::string>& declarations)
{
    return assembleShader(declarationLines(declarations) + "vs_2_0\ndcl_position v0\nmul oPos, v0, c0\n");
}

std::vector<uint8_t> pixelShaderDeclaring(const std::vector<std::string>& declarations)
{
    return assembleShader(declarationLines(declarations) + "ps_2_0\nmov oC0, c0\n");
}

} // namespace kv::test
