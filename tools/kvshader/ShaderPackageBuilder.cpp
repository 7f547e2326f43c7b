/*
 * Assembles the .asm files of a source folder in name order, collects the results in a Container
 * and writes that as one package file. A source that fails is logged and skipped while the rest
 * are still tried, so a single run shows all the failing sources, yet one failure is enough to
 * keep the package from being written. The report is reset on entry, and its program count is
 * filled in only once the write has succeeded.
 */
#include "kvshader/ShaderPackageBuilder.h"

#include "core/log/Logger.h"
#include "core/util/TextLines.h"
#include "platform/fs/FileSystem.h"
#include "platform/gfx/shader/GfxShaderAssembler.h"
#include "platform/gfx/shader/GfxShaderBytecode.h"
#include "render/resource/shader/Container.h"

#include <algorithm>
#include <cstdio>

namespace kv {

namespace {

constexpr std::string_view SOURCE_EXTENSION = ".asm";

// Vertex programs are stored under "vs_" keys and pixel programs under "ps_"
// keys, so that a program never answers a lookup of the other stage.
bool keySuitsProgram(const std::string& key, const std::vector<uint8_t>& bytecode)
{
    const platform::GfxShaderBytecode program(bytecode);
    const std::string_view prefix = program.stage() == platform::GFX_SHADER_VERTEX ? "vs_" : "ps_";
    return program.valid() && key.starts_with(prefix);
}

} // namespace

std::string shaderPackageFileName(int32_t number)
{
    char name[32] = {};
    // Pads to at least four digits: 50 gives "shaders.0050", while 12345 keeps all five.
    std::snprintf(name, sizeof(name), "shaders.%04d", static_cast<int>(number));
    return name;
}

bool buildShaderPackage(const ShaderPackageOptions& options, ShaderPackageReport* report)
{
    *report = {};
    if (!platform::directoryExists(options.sourceFolder)) {
        return logger().error("Shader sources folder [%s] does not exist", options.sourceFolder.c_str());
    }
    std::vector<std::string> sources;
    for (const std::string& name : platform::listDirectory(options.sourceFolder)) {
        // The strict size comparison leaves out a file named just ".asm", whose key would be
        // empty.
        if (name.size() > SOURCE_EXTENSION.size() && name.ends_with(SOURCE_EXTENSION)) {
            sources.push_back(name);
        }
    }
    // Sorting makes the order of insertions and logged errors independent of the order in which
    // the directory is listed.
    std::sort(sources.begin(), sources.end());
    if (sources.empty()) {
        return logger().error("Shader sources folder [%s] holds no .asm file", options.sourceFolder.c_str());
    }

    Container package("render shaders", 79);
    bool ok = true;
    for (const std::string& file : sources) {
        const std::string key = file.substr(0, file.size() - SOURCE_EXTENSION.size());
        const std::string path = options.sourceFolder + "/" + file;
        const std::string source = readFileToString(path);
        std::vector<uint8_t> bytecode;
        std::string errors;
        if (!platform::GfxShaderAssembler::assemble(file, source, &bytecode, &errors)) {
            while (!errors.empty() && errors.back() == '\n') {
                errors.pop_back();
            }
            ok = logger().error("%s", errors.c_str());
            continue;
        }
        if (!keySuitsProgram(key, bytecode)) {
            ok = logger().error("Shader [%s]: a vertex program's name must start with vs_, a pixel program's with ps_",
                file.c_str());
            continue;
        }
        // insert comes first in the expression, so it still runs for this program when an earlier
        // one has failed.
        ok = package.insert(key, bytecode) && ok;
    }
    if (!ok) {
        return false;
    }
    report->path = !options.outputFile.empty()
        ? options.outputFile
        : options.outputFolder + "/" + shaderPackageFileName(options.number);
    if (!writeContainerFile(package, report->path, options.compress)) {
        return false;
    }
    report->programs = package.count();
    return true;
}

} // namespace kv
