/*
 * Assembles two tiny shader programs and writes them, under the full list of shader keys, into a
 * package file that tests can load. The writer takes the key list, sorts it, leaves out the
 * requested names and stores the vertex or the pixel program under each remaining key. Failures
 * are reported to the running test, so these functions have to be called from inside one.
 */
#include "ShaderTestPackage.h"

#include "core/log/Logger.h"
#include "platform/gfx/shader/GfxShaderAssembler.h"
#include "render/resource/shader/Container.h"
#include "render/resource/shader/ShaderPackageKeys.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kv::test {

std::vector<uint8_t> assembleProgram(const std::string& source)
{
    std::vector<uint8_t> bytecode;
    std::string errors;
    // A failure is recorded but doesn't stop the function, since a fatal assertion can't be used
    // where a value is returned. The caller gets whatever bytecode there is.
    EXPECT_TRUE(platform::GfxShaderAssembler::assemble("test.asm", source, &bytecode, &errors)) << errors;
    return bytecode;
}

const std::vector<uint8_t>& tinyVertexProgram()
{
    // Assembled on the first call and kept until the program ends, so the returned reference stays
    // valid. The m4x4 instruction reads four registers, c0 to c3.
    static const std::vector<uint8_t> program = assembleProgram("//! float4x4 mWorldViewProjection : c0\n"
                                                                "vs_2_0\n"
                                                                "dcl_position v0\n"
                                                                "m4x4 oPos, v0, c0\n");
    return program;
}

const std::vector<uint8_t>& tinyPixelProgram()
{
    static const std::vector<uint8_t> program = assembleProgram("//! float4 vColorMain : c0\n"
                                                                "ps_2_0\n"
                                                                "mov oC0, c0\n");
    return program;
}

bool writeTestShaderPackage(const std::string& path, const std::set<std::string>& leftOut)
{
    std::vector<ShaderPackageKey> keys = listShaderPackageKeys();
    // Inserting in name order keeps the package's sorted table from moving.
    std::sort(keys.begin(), keys.end(), [](const ShaderPackageKey& a, const ShaderPackageKey& b) {
        // The sort uses the container's own comparison, because another order of names would bring
        // back the insertions in mid-table.
        return Container::compareNames(a.key, b.key) < 0;
    });
    Container package("render shaders", 79);
    for (const ShaderPackageKey& key : keys) {
        if (leftOut.count(key.key) != 0) {
            continue;
        }
        const std::vector<uint8_t>& body
            = key.kind == ShaderPackageKey::KIND_VERTEX ? tinyVertexProgram() : tinyPixelProgram();
        if (!package.insert(key.key, body)) {
            ADD_FAILURE() << "cannot insert " << key.key;
            return false;
        }
    }
    const bool written = writeContainerFile(package, path, false);
    EXPECT_TRUE(written) << path;
    return written;
}

} // namespace kv::test
