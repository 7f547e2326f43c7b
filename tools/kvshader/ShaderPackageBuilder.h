// Builds the shader package from a folder of shader assembly sources: each
// "<key>.asm" is assembled, constant table included, and stored under <key>,
// the name the renderer looks programs up by (the profile followed by the
// program name, "vs_2_0VS_Basic"). Runs in the shader tool, never in the game.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

struct ShaderPackageOptions {
    std::string sourceFolder;
    std::string outputFolder;
    // The package file path; empty: outputFolder/"shaders.%04d" of number.
    std::string outputFile;
    int32_t number = 50;
    bool compress = true;
};

struct ShaderPackageReport {
    std::string path;     // the file written
    int32_t programs = 0; // entries in it
};

// "shaders.%04d".
std::string shaderPackageFileName(int32_t number);

// False, with every problem logged (each source that fails, not only the
// first), when the folder cannot be read, holds no source, a source does not
// assemble, a key does not suit its program or the file cannot be written.
[[nodiscard]] bool buildShaderPackage(const ShaderPackageOptions& options, ShaderPackageReport* report);

} // namespace kv
