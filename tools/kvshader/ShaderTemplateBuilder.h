// Builds the default shader package from the effect templates: every key of
// the package (listShaderPackageKeys) is assembled from its effect's vertex
// or pixel template with the key's macro list as preprocessor definitions.
// Runs in the shader tool, never in the game.
//
// A template ("<effect>_vs.asm", "<effect>_ps.asm") is shader assembly with
// preprocessor blocks and "//!" constant declarations, and header lines:
//
//   //@keys vs_2_0VS_OPS1 vs_2_0VS_OPS2   the keys it builds (fixed-program
//                                        templates); without the line it
//                                        builds every key that names it
//   //@features FRESNEL SPECULAR_SOFT     optional features, least visible
//                                        first, each defined 1 (or 0 once
//                                        dropped)
//
// A program over its profile's limits (ShaderProfileLimits) is assembled
// again without its least visible feature, and so on; the report names each
// key that lost features. A key that fits with none fails the build.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

struct ShaderTemplateOptions {
    std::string templateFolder;
    // The package file, or with onlyKey the program's own file.
    std::string outputFile;
    // Where assembled templates are kept between builds; empty: none. An
    // unchanged template (same bytes, definitions and tool: the running
    // program's own bytes) is taken from it.
    std::string cacheFolder;
    // The report file; empty: the package file followed by ".report".
    std::string reportFile;
    // Build this key alone and write its program (the token stream) to
    // outputFile instead of a package.
    std::string onlyKey;
    // Assembling threads; 0: one per processor.
    int32_t jobs = 0;
    bool compress = true;
};

struct ShaderTemplateReport {
    int32_t programs = 0;  // keys stored
    int32_t assembled = 0; // keys assembled by this build (the rest came from the cache)
    // One line per key that lost features to fit its profile.
    std::vector<std::string> lines;
};

// False, with every problem logged, when a template names a key the package
// does not have, a key has no template, a program does not assemble, declares
// no constant or cannot fit its profile, or a file cannot be written.
[[nodiscard]] bool buildShaderTemplates(const ShaderTemplateOptions& options, ShaderTemplateReport* report);

// The report as written: a heading and the lines.
std::string shaderTemplateReportText(const ShaderTemplateReport& report);

} // namespace kv
