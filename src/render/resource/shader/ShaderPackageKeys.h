// Every key of the shader package, in the order the shader core's
// initialization asks for them: the vertex pass (the dynamic, water,
// water-normal and vertex-debug sets, then the fixed vertex slots 0-22 that
// have a source) and the pixel pass (the four sets again, then the fixed
// pixel slots 0-29 with their database profiles). The shader tool builds from
// this list and the tests count it, so the names cannot drift apart.
#pragma once

#include "render/resource/shader/ShaderMacroList.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// A preprocessor definition as the assembler takes it; no value for a name
// defined without one.
struct ShaderDefine {
    std::string name;
    std::string value;
    bool hasValue = false;
};

struct ShaderPackageKey {
    static constexpr int32_t KIND_VERTEX = 0;
    static constexpr int32_t KIND_PIXEL = 1;

    std::string key;  // the profile followed by the name: "vs_2_0vs-dyn20-"
    std::string name; // the program name
    int32_t kind = KIND_VERTEX;
    // The template that builds it: the effect's source name without ".fx",
    // then "_vs" or "_ps".
    std::string templateName;
    // The macro list the program is built with; a fixed program also gets
    // its own name defined, which selects it in its effect's template.
    std::vector<ShaderDefine> defines;
};

// "vs_2_0", "vs_2_a", "vs_3_0"; empty for any other index.
std::string_view vertexProfileName(int32_t index);
// "ps_2_0", "ps_2_a", "ps_2_b", "ps_3_0"; empty for any other index.
std::string_view pixelProfileName(int32_t index);

// A profile index that names no profile: the pass that loads one kind
// builds no name of the other (its key would have no profile).
inline constexpr int32_t NO_SHADER_PROFILE = -1;
// The shader core's profile indices in its two load passes.
inline constexpr int32_t VERTEX_PASS_VERTEX_PROFILE = 0;
inline constexpr int32_t VERTEX_PASS_PIXEL_PROFILE = NO_SHADER_PROFILE;
inline constexpr int32_t PIXEL_PASS_VERTEX_PROFILE = NO_SHADER_PROFILE;
inline constexpr int32_t PIXEL_PASS_PIXEL_PROFILE = 0;
// The last fixed slots the two passes load.
inline constexpr int32_t LAST_LOADED_VERTEX_SLOT = 22;
inline constexpr int32_t LAST_LOADED_PIXEL_SLOT = 29;

std::vector<ShaderPackageKey> listShaderPackageKeys(const ShaderMacroSettings& settings = {});

} // namespace kv
