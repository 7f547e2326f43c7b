#include "platform/gfx/shader/GfxShaderAssembler.h"

#include "platform/gfx/shader/GfxShaderDeclarations.h"

#include <mojoshader.h>

#include <deque>
#include <memory>

namespace kv::platform {

namespace {

MOJOSHADER_symbolTypeInfo typeInfo(const GfxShaderDeclaredType& type)
{
    MOJOSHADER_symbolTypeInfo info {};
    info.parameter_class = static_cast<MOJOSHADER_symbolClass>(type.parameterClass);
    info.parameter_type = static_cast<MOJOSHADER_symbolType>(type.type);
    info.rows = static_cast<unsigned int>(type.rows);
    info.columns = static_cast<unsigned int>(type.columns);
    info.elements = static_cast<unsigned int>(type.elements);
    return info;
}

struct ParseDataDeleter {
    void operator()(const MOJOSHADER_parseData* data) const { MOJOSHADER_freeParseData(data); }
};

} // namespace

bool GfxShaderAssembler::assemble(std::string_view fileName, std::string_view source, std::vector<uint8_t>* bytecode,
    std::string* errors)
{
    bytecode->clear();
    errors->clear();
    const std::string name(fileName);
    std::vector<GfxShaderDeclaration> declarations;
    std::string error;
    if (!GfxShaderDeclarations::parse(source, &declarations, &error)) {
        *errors = name + ": " + error + "\n";
        return false;
    }

    // The symbols point into these, which stay put while the assembler runs.
    std::deque<std::vector<MOJOSHADER_symbolStructMember>> memberLists;
    std::vector<MOJOSHADER_symbol> symbols;
    symbols.reserve(declarations.size());
    for (const GfxShaderDeclaration& declaration : declarations) {
        MOJOSHADER_symbol symbol {};
        symbol.name = declaration.name.c_str();
        symbol.register_set = static_cast<MOJOSHADER_symbolRegisterSet>(declaration.registerSet);
        symbol.register_index = static_cast<unsigned int>(declaration.registerIndex);
        symbol.register_count = static_cast<unsigned int>(declaration.registerCount);
        symbol.info = typeInfo(declaration.type);
        if (!declaration.members.empty()) {
            std::vector<MOJOSHADER_symbolStructMember>& members = memberLists.emplace_back();
            for (const GfxShaderDeclaredMember& member : declaration.members) {
                MOJOSHADER_symbolStructMember entry {};
                entry.name = member.name.c_str();
                entry.info = typeInfo(member.type);
                members.push_back(entry);
            }
            symbol.info.member_count = static_cast<unsigned int>(members.size());
            symbol.info.members = members.data();
        }
        symbols.push_back(symbol);
    }

    const std::unique_ptr<const MOJOSHADER_parseData, ParseDataDeleter> result(MOJOSHADER_assemble(name.c_str(),
        source.data(), static_cast<unsigned int>(source.size()), nullptr, 0, symbols.data(),
        static_cast<unsigned int>(symbols.size()), nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr));
    if (result->error_count > 0 || result->output == nullptr) {
        for (int i = 0; i < result->error_count; ++i) {
            const MOJOSHADER_error& entry = result->errors[i];
            *errors += name;
            if (entry.error_position >= 0) {
                *errors += ":" + std::to_string(entry.error_position);
            }
            *errors += ": ";
            *errors += entry.error != nullptr ? entry.error : "error";
            *errors += "\n";
        }
        if (result->error_count == 0) {
            *errors = name + ": the assembler gave no output\n";
        }
        return false;
    }
    const auto* output = reinterpret_cast<const uint8_t*>(result->output);
    bytecode->assign(output, output + result->output_len);
    return true;
}

} // namespace kv::platform
