#include "platform/gfx/shader/GfxFloatBlock.h"

#include <bit>
#include <cstring>

namespace kv::platform {

namespace {

// Marks no setter makes of its own: quiet NaNs with the value's index + 1 in
// the payload (a copy keeps them; a conversion or a padding zero does not).
constexpr uint32_t PROBE_MARK = 0x7FC00000u;

// Keeps the one float run a setter writes, and notes anything else.
class FloatRunProbe final : public GfxConstantSink {
public:
    bool setFloatConstants(GfxShaderStage stage, int32_t start, const float* values, int32_t count) override
    {
        ++floatWrites;
        if (floatWrites == 1 && count >= 1 && count <= 4 && values != nullptr) {
            captured = true;
            runStage = stage;
            runStart = start;
            runCount = count;
            std::memcpy(written.data(), values, 16 * static_cast<size_t>(count));
        }
        return true;
    }
    bool setIntConstants(GfxShaderStage, int32_t, const int32_t*, int32_t) override
    {
        otherWrites = true;
        return true;
    }
    bool setBoolConstants(GfxShaderStage, int32_t, const int32_t*, int32_t) override
    {
        otherWrites = true;
        return true;
    }

    int32_t floatWrites = 0;
    bool captured = false; // the first float write, when it is a run of one to four registers
    bool otherWrites = false;
    GfxShaderStage runStage = GFX_SHADER_VERTEX;
    int32_t runStart = 0;
    int32_t runCount = 0;
    std::array<uint32_t, 16> written {};
};

// Values pass a float constant's setters unconverted, and the setters walk
// no node but the constant's own.
bool copiesPlainFloats(const GfxConstantDesc& desc)
{
    const bool numeric = desc.parameterClass == GFX_CLASS_SCALAR || desc.parameterClass == GFX_CLASS_VECTOR
        || desc.parameterClass == GFX_CLASS_MATRIX_ROWS || desc.parameterClass == GFX_CLASS_MATRIX_COLUMNS;
    return numeric && desc.registerSet == GFX_REGISTER_FLOAT4 && desc.type != GFX_TYPE_BOOL
        && desc.type != GFX_TYPE_INT && desc.elements <= 1;
}

} // namespace

GfxFloatBlock GfxFloatBlock::of(const GfxConstantTable& table, GfxConstantHandle handle, Setter setter)
{
    const GfxConstantDesc* desc = table.desc(handle);
    if (desc == nullptr || !copiesPlainFloats(*desc)) {
        return {};
    }
    std::array<float, 16> marked {};
    for (size_t i = 0; i < marked.size(); ++i) {
        marked[i] = std::bit_cast<float>(PROBE_MARK | static_cast<uint32_t>(i + 1));
    }
    FloatRunProbe probe;
    switch (setter) {
    case SETTER_VECTOR: (void)table.setVector(probe, handle, marked.data()); break;
    case SETTER_MATRIX: (void)table.setMatrix(probe, handle, marked.data()); break;
    case SETTER_MATRIX_TRANSPOSE: (void)table.setMatrixTranspose(probe, handle, marked.data()); break;
    }
    if (probe.otherWrites || probe.floatWrites > 1 || (probe.floatWrites == 1 && !probe.captured)) {
        return {};
    }
    GfxFloatBlock block;
    if (probe.floatWrites == 0) {
        block.registers_ = 0;
        return block;
    }
    const auto values = static_cast<uint32_t>(valueCount(setter));
    for (size_t j = 0; j < 4 * static_cast<size_t>(probe.runCount); ++j) {
        const uint32_t bits = probe.written[j];
        if (bits == 0) {
            block.sources_[j] = ZERO_INDEX;
        } else if (bits > PROBE_MARK && bits <= PROBE_MARK + values) {
            block.sources_[j] = static_cast<uint8_t>(bits - PROBE_MARK - 1);
        } else {
            return {};
        }
    }
    block.values_ = valueCount(setter);
    block.stage_ = probe.runStage;
    block.first_ = probe.runStart;
    block.registers_ = probe.runCount;
    return block;
}

void GfxFloatBlock::write(GfxConstantSink& sink, const float* values) const
{
    if (registers_ <= 0) {
        return;
    }
    // The setter's values with a zero after them, so that every component
    // is one copy by its index, without a branch.
    std::array<float, 17> given;
    if (values_ == 4) {
        std::memcpy(given.data(), values, 4 * sizeof(float));
    } else {
        std::memcpy(given.data(), values, 16 * sizeof(float));
    }
    given[ZERO_INDEX] = 0.0f;
    std::array<float, 16> run;
    if (registers_ == 1) {
        for (size_t j = 0; j < 4; ++j) {
            run[j] = given[sources_[j]];
        }
    } else {
        for (size_t j = 0; j < 16; ++j) {
            run[j] = given[sources_[j]];
        }
    }
    if (sink.setFloatConstants(stage_, first_, run.data(), registers_)) {
        return;
    }
    for (int32_t i = 0; i < registers_; ++i) {
        sink.setFloatConstants(stage_, first_ + i, run.data() + 4 * static_cast<size_t>(i), 1);
    }
}

} // namespace kv::platform
