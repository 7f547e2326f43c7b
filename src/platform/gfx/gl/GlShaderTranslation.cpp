#include "platform/gfx/gl/GlShaderTranslation.h"

#include "platform/gfx/shader/GfxConstantTable.h"
#include "platform/gfx/shader/GfxShaderBytecode.h"

#include <mojoshader.h>

#include <cstring>
#include <numeric>
#include <string_view>

namespace kv::platform {

namespace {

struct ParseDataDeleter {
    void operator()(const MOJOSHADER_parseData* data) const { MOJOSHADER_freeParseData(data); }
};

constexpr std::string_view TRANSLATED_VERSION = "#version 120";
constexpr uint32_t COMMENT_HIGH_BIT = 0x80000000;
constexpr uint32_t PRESHADER_CODE = GfxShaderBytecode::fourCC('P', 'R', 'E', 'S');
constexpr size_t MOJOSHADER_TABLE_LIMIT = 0xFFFF;

// MojoShader reads the constant table and preshader blocks of a program with
// few checks of the offsets inside them, and it walks the program its own way:
// past an unknown instruction one token at a time, through the operands of
// shader model 1 instructions by its own table. It can therefore reach a
// block that our walk steps over. So every token that could start such a
// block is looked at, wherever it lies: the only one allowed is the constant
// table our walk reaches and our own reader accepts. Why the program is
// refused, or null.
const char* unsafeCommentBlock(std::span<const uint8_t> program, const GfxShaderBytecode& code)
{
    std::span<const uint8_t> table;
    size_t tableHeader = 0;
    switch (code.findComment(GfxConstantTable::CTAB_CODE, &table)) {
    case GfxShaderBytecode::Comment::MALFORMED:
        return "a comment block runs past the end of the program";
    case GfxShaderBytecode::Comment::MISSING:
        break;
    case GfxShaderBytecode::Comment::FOUND: {
        const std::unique_ptr<GfxConstantTable> constants = GfxConstantTable::read(program, "translated program");
        if (!constants) {
            return "its constant table is malformed";
        }
        // MojoShader keeps 16 bits of a member list's offset, and follows the
        // member list of any type, where our reader looks for members in
        // structures only (the bindings of the packaged programs were made
        // by that reading).
        if (table.size() > MOJOSHADER_TABLE_LIMIT) {
            return "its constant table is larger than MojoShader reads";
        }
        for (const GfxConstantTable::Node& node : constants->nodes()) {
            if (node.desc.parameterClass != GFX_CLASS_STRUCT && node.desc.structMembers != 0) {
                return "its constant table gives members to a type that is no structure";
            }
        }
        tableHeader = static_cast<size_t>(table.data() - program.data()) / 4 - 2;
        break;
    }
    }
    const auto token = [&](size_t index) {
        uint32_t value = 0;
        std::memcpy(&value, program.data() + index * 4, 4);
        return value;
    };
    for (size_t index = 1; index + 1 < program.size() / 4; ++index) {
        const uint32_t value = token(index);
        if ((value & 0xFFFF) != GfxShaderBytecode::COMMENT_OPCODE) {
            continue;
        }
        const uint32_t blockCode = token(index + 1);
        if (blockCode == PRESHADER_CODE) {
            return "it holds a preshader block";
        }
        if (blockCode == GfxConstantTable::CTAB_CODE
            && (index != tableHeader || (value & COMMENT_HIGH_BIT) != 0)) {
            return "it holds a constant table outside its own walk";
        }
    }
    return nullptr;
}

} // namespace

int32_t GlShaderTranslation::slotsOf(const std::vector<RegisterRange>& ranges)
{
    return std::accumulate(ranges.begin(), ranges.end(), 0,
        [](int32_t total, const RegisterRange& range) { return total + range.count; });
}

std::unique_ptr<GlShaderTranslation> GlShaderTranslation::translate(std::span<const uint8_t> bytecode,
    std::string* error)
{
    const GfxShaderBytecode program(bytecode);
    const size_t size = program.programSize();
    if (!program.valid() || size == 0) {
        *error = "not a compiled vertex or pixel program";
        return nullptr;
    }
    if (program.majorVersion() > 2) {
        *error = "shader model " + std::to_string(program.majorVersion()) + " is not offered";
        return nullptr;
    }
    if (const char* refusal = unsafeCommentBlock(bytecode.first(size), program)) {
        *error = refusal;
        return nullptr;
    }
    const std::unique_ptr<const MOJOSHADER_parseData, ParseDataDeleter> parsed(MOJOSHADER_parse(
        MOJOSHADER_PROFILE_GLSL120, "main", bytecode.data(), static_cast<unsigned int>(size), nullptr, 0, nullptr, 0,
        nullptr, nullptr, nullptr));
    if (parsed->error_count > 0 || parsed->output == nullptr) {
        *error = parsed->error_count > 0 && parsed->errors[0].error != nullptr ? parsed->errors[0].error
                                                                               : "MojoShader gave no output";
        return nullptr;
    }
    std::string source(parsed->output, static_cast<size_t>(parsed->output_len));
    if (!source.starts_with(TRANSLATED_VERSION)) {
        *error = "MojoShader wrote an unexpected GLSL version";
        return nullptr;
    }

    std::unique_ptr<GlShaderTranslation> result(new GlShaderTranslation());
    result->stage_ = program.stage();
    result->source_ = "#version 130\n#define main " + std::string(STAGE_ENTRY)
        + source.substr(TRANSLATED_VERSION.size()) + "\n#undef main\n";
    for (int i = 0; i < parsed->uniform_count; ++i) {
        const MOJOSHADER_uniform& uniform = parsed->uniforms[i];
        if (uniform.constant != 0) {
            continue; // values compiled into the program
        }
        const RegisterRange range {uniform.index, uniform.array_count > 0 ? uniform.array_count : 1};
        switch (uniform.type) {
        case MOJOSHADER_UNIFORM_FLOAT: result->floatRanges_.push_back(range); break;
        case MOJOSHADER_UNIFORM_INT: result->intRanges_.push_back(range); break;
        case MOJOSHADER_UNIFORM_BOOL: result->boolRanges_.push_back(range); break;
        default: break;
        }
    }
    for (int i = 0; i < parsed->sampler_count; ++i) {
        const MOJOSHADER_sampler& sampler = parsed->samplers[i];
        const SamplerType type = sampler.type == MOJOSHADER_SAMPLER_CUBE ? SAMPLER_CUBE
            : sampler.type == MOJOSHADER_SAMPLER_VOLUME                   ? SAMPLER_VOLUME
                                                                          : SAMPLER_2D;
        result->samplers_.push_back({sampler.index, type, sampler.name != nullptr ? sampler.name : ""});
    }
    if (result->stage_ == GFX_SHADER_VERTEX) {
        for (int i = 0; i < parsed->attribute_count; ++i) {
            const MOJOSHADER_attribute& attribute = parsed->attributes[i];
            result->inputs_.push_back(
                {static_cast<int32_t>(attribute.usage), attribute.index, attribute.name != nullptr ? attribute.name : ""});
        }
    }
    result->bytecode_.assign(bytecode.begin(), bytecode.begin() + static_cast<std::ptrdiff_t>(size));
    return result;
}

} // namespace kv::platform
