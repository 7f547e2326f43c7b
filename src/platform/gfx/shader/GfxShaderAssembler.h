// Assembles vs_2_0 / ps_2_0 shader assembly into the compiled token stream
// the shader package holds, with a constant table built from the source's
// "//!" declarations (GfxShaderDeclarations). Used by the shader tool and by
// tests; nothing assembles at run time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv::platform {

class GfxShaderAssembler {
public:
    // False, with the assembler's or the declaration reader's messages in
    // `errors` (one per line, prefixed with `fileName`), when the source does
    // not assemble.
    [[nodiscard]]
    static bool assemble(std::string_view fileName, std::string_view source, std::vector<uint8_t>* bytecode,
        std::string* errors);
};

} // namespace kv::platform
