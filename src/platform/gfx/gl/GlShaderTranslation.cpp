#include "platform/gfx/gl/GlShaderTranslation.h"

#include "platform/gfx/shader/GfxShaderBytecode.h"

#include <mojoshader.h>

#include <numeric>
#include <string_view>

namespace kv::platform {

namespace {

struct ParseDataDeleter {
    void operator()(const MOJOSHADER_parseData* data) const { MOJOSHADER_freeParseData(data); }
};

constexpr std::string_view TRANSLATED_VERSION = "#version 120";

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
