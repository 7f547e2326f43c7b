/*
 * Turns shader assembly into bytecode through MojoShader, handing it a symbol list built from the
 * source's declaration lines so that the output can carry a constant table. When the source has
 * directives, the declarations first go through the preprocessor on their own, and the surviving
 * ones are parsed in place of the source. The assembler itself is given the source as it came,
 * with the same definitions. A stage that fails ends the run with messages in the error string and
 * the bytecode left empty.
 */
#include "platform/gfx/shader/GfxShaderAssembler.h"

#include "platform/gfx/shader/GfxShaderDeclarations.h"

#include <mojoshader.h>

#include <deque>
#include <memory>

namespace kv::platform {

namespace {

// The enum casts copy numbers, so the Gfx class and type values must equal MojoShader's. Member
// count and pointer stay zero here; assemble fills them in for a struct.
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

// The parse result owns further allocations, its output among them, so it is released by
// MojoShader's own function and not by delete.
struct ParseDataDeleter {
    void operator()(const MOJOSHADER_parseData* data) const { MOJOSHADER_freeParseData(data); }
};

struct PreprocessDataDeleter {
    void operator()(const MOJOSHADER_preprocessData* data) const { MOJOSHADER_freePreprocessData(data); }
};

// Brackets around a declaration that survive the preprocessor, which drops
// comments and line breaks alike.
constexpr std::string_view DECLARATION_OPEN = "__kv_declaration_open__";
constexpr std::string_view DECLARATION_CLOSE = "__kv_declaration_close__";

std::string_view trimmedStart(std::string_view line)
{
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
        line.remove_prefix(1);
    }
    return line;
}

// Only the first character after blanks and tabs counts: "  #if X" is a directive line, a '#'
// further along is not.
bool hasDirectives(std::string_view source)
{
    while (!source.empty()) {
        const size_t end = source.find('\n');
        if (trimmedStart(source.substr(0, end)).starts_with('#')) {
            return true;
        }
        // The npos test ends the loop after a last line without a newline; npos + 1 wraps to 0 and
        // would hand back the same text forever.
        source = end == std::string_view::npos ? std::string_view() : source.substr(end + 1);
    }
    return false;
}

void appendErrors(const std::string& name, const MOJOSHADER_error* list, int count, std::string* errors)
{
    for (int i = 0; i < count; ++i) {
        const MOJOSHADER_error& entry = list[i];
        *errors += name;
        // MojoShader uses negative positions for errors tied to no line, so the number is left out
        // then. Position 12 in "a.vsh" gives "a.vsh:12: message".
        if (entry.error_position >= 0) {
            *errors += ":" + std::to_string(entry.error_position);
        }
        *errors += ": ";
        *errors += entry.error != nullptr ? entry.error : "error";
        *errors += "\n";
    }
}

// The declaration lines that the preprocessor keeps, as "//!" lines: the
// directives and the declarations of the source, bracketed, go through the
// preprocessor; what lies between the brackets of its output is declared.
bool preprocessDeclarations(const std::string& name, std::string_view source,
    const std::vector<MOJOSHADER_preprocessorDefine>& defines, std::string* declarations, std::string* errors)
{
    std::string text;
    bool continued = false; // the previous directive line ends with a backslash
    while (!source.empty()) {
        const size_t end = source.find('\n');
        const std::string_view line = trimmedStart(source.substr(0, end));
        source = end == std::string_view::npos ? std::string_view() : source.substr(end + 1);
        // Testing the continuation first keeps a macro body whole, even where one of its lines
        // looks like a declaration.
        if (continued || line.starts_with('#')) {
            text += line;
            // Lines are split at '\n' alone, so in a source with CRLF line ends the backslash is
            // followed by '\r'.
            continued = line.ends_with('\\') || line.ends_with("\\\r");
        } else if (line.starts_with(GfxShaderDeclarations::PREFIX)) {
            // A note after the declaration would swallow the closing bracket.
            std::string_view declaration = line.substr(GfxShaderDeclarations::PREFIX.size());
            declaration = declaration.substr(0, declaration.find("//"));
            text += std::string(DECLARATION_OPEN) + " " + std::string(declaration) + " " + std::string(DECLARATION_CLOSE);
        }
        // Every source line yields one newline, also when its text is dropped, so that line
        // numbers in preprocessor errors match the source.
        text += "\n";
    }
    const std::unique_ptr<const MOJOSHADER_preprocessData, PreprocessDataDeleter> result(MOJOSHADER_preprocess(
        name.c_str(), text.data(), static_cast<unsigned int>(text.size()), defines.data(),
        static_cast<unsigned int>(defines.size()), nullptr, nullptr, nullptr, nullptr, nullptr));
    if (result->error_count > 0) {
        appendErrors(name, result->errors, result->error_count, errors);
        return false;
    }
    const std::string_view output(result->output != nullptr ? result->output : "",
        result->output != nullptr ? static_cast<size_t>(result->output_len) : 0);
    size_t at = 0;
    // The brackets, not line breaks, separate the declarations, so several on one output line are
    // still told apart. Each is given its prefix and a newline again, the form the declaration
    // parser reads.
    while ((at = output.find(DECLARATION_OPEN, at)) != std::string_view::npos) {
        const size_t start = at + DECLARATION_OPEN.size();
        const size_t close = output.find(DECLARATION_CLOSE, start);
        if (close == std::string_view::npos) {
            break;
        }
        *declarations += std::string(GfxShaderDeclarations::PREFIX) + std::string(output.substr(start, close - start))
            + "\n";
        at = close + DECLARATION_CLOSE.size();
    }
    return true;
}

} // namespace

bool GfxShaderAssembler::assemble(std::string_view fileName, std::string_view source, std::vector<uint8_t>* bytecode,
    std::string* errors)
{
    return assemble(fileName, source, {}, bytecode, errors);
}

bool GfxShaderAssembler::assemble(std::string_view fileName, std::string_view source,
    std::span<const GfxShaderDefine> defines, std::vector<uint8_t>* bytecode, std::string* errors)
{
    // Both outputs are cleared before any work, so a failed call cannot leave the bytecode or
    // messages of an earlier one.
    bytecode->clear();
    errors->clear();
    const std::string name(fileName);
    std::vector<MOJOSHADER_preprocessorDefine> defineList;
    defineList.reserve(defines.size());
    for (const GfxShaderDefine& define : defines) {
        // Only pointers are stored, so the caller's definitions must stay unchanged until the
        // assembler returns.
        defineList.push_back({define.name.c_str(), define.value.c_str()});
    }
    std::string preprocessed;
    const bool directives = hasDirectives(source);
    if (directives && !preprocessDeclarations(name, source, defineList, &preprocessed, errors)) {
        return false;
    }
    std::vector<GfxShaderDeclaration> declarations;
    std::string error;
    // With directives the filtered text is used even when it is empty: every declaration may sit
    // in a block that was left out.
    if (!GfxShaderDeclarations::parse(directives ? std::string_view(preprocessed) : source, &declarations, &error)) {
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
            // A deque does not move its elements when it grows at the end, so the member pointers
            // of earlier symbols stay valid.
            std::vector<MOJOSHADER_symbolStructMember>& members = memberLists.emplace_back();
            for (const GfxShaderDeclaredMember& member : declaration.members) {
                MOJOSHADER_symbolStructMember entry {};
                entry.name = member.name.c_str();
                entry.info = typeInfo(member.type);
                members.push_back(entry);
            }
            symbol.info.member_count = static_cast<unsigned int>(members.size());
            // Taken only after the loop, since push_back may move the vector's storage.
            symbol.info.members = members.data();
        }
        symbols.push_back(symbol);
    }

    const std::unique_ptr<const MOJOSHADER_parseData, ParseDataDeleter> result(MOJOSHADER_assemble(name.c_str(),
        source.data(), static_cast<unsigned int>(source.size()), nullptr, 0, symbols.data(),
        static_cast<unsigned int>(symbols.size()), defineList.data(), static_cast<unsigned int>(defineList.size()),
        nullptr, nullptr, nullptr, nullptr, nullptr));
    if (result->error_count > 0 || result->output == nullptr) {
        appendErrors(name, result->errors, result->error_count, errors);
        if (result->error_count == 0) {
            *errors = name + ": the assembler gave no output\n";
        }
        return false;
    }
    const auto* output = reinterpret_cast<const uint8_t*>(result->output);
    // Copied out because the result frees its output when this function returns.
    bytecode->assign(output, output + result->output_len);
    return true;
}

} // namespace kv::platform
