// Assembles vs_2_0 / ps_2_0 shader assembly into the compiled token stream
// the shader package holds, with a constant table built from the source's
// "//!" declarations (GfxShaderDeclarations). Used by the shader tool and by
// tests; nothing assembles at run time.
//
// Sources may use the preprocessor (#define, #if, #ifdef...) with definitions
// handed in by the caller. The preprocessor drops comments, so declaration
// lines are read through it separately: a declaration inside a block that is
// left out is not declared, and macros in a declaration are expanded
// ("mBones[MAX_BONES]").
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kv::platform {

// A preprocessor definition: the name and its value ("" defines it empty).
struct GfxShaderDefine {
    std::string name;
    std::string value;
};

class GfxShaderAssembler {
public:
    // False, with the assembler's or the declaration reader's messages in
    // `errors` (one per line, prefixed with `fileName`), when the source does
    // not assemble.
    [[nodiscard]]
    static bool assemble(std::string_view fileName, std::string_view source, std::vector<uint8_t>* bytecode,
        std::string* errors);
    [[nodiscard]]
    static bool assemble(std::string_view fileName, std::string_view source, std::span<const GfxShaderDefine> defines,
        std::vector<uint8_t>* bytecode, std::string* errors);
};

} // namespace kv::platform
