#include "platform/gfx/shader/GfxConstantRegisters.h"

#include <algorithm>
#include <cstring>

namespace kv::platform {

GfxConstantRegisters::GfxConstantRegisters()
{
    files_[slot(GFX_SHADER_VERTEX)].floats.resize(4 * GFX_VERTEX_FLOAT_CONSTANTS);
    files_[slot(GFX_SHADER_PIXEL)].floats.resize(4 * GFX_PIXEL_FLOAT_CONSTANTS);
}

bool GfxConstantRegisters::inside(int32_t start, int32_t count, int32_t limit)
{
    return start >= 0 && count >= 0 && start <= limit && count <= limit - start;
}

bool GfxConstantRegisters::setFloatConstants(GfxShaderStage stage, int32_t start, const float* values, int32_t count)
{
    File& file = files_[slot(stage)];
    if (!inside(start, count, gfxFloatConstantCount(stage)) || (count > 0 && values == nullptr)) {
        return false;
    }
    if (count > 0) {
        std::memcpy(file.floats.data() + 4 * static_cast<size_t>(start), values, 16 * static_cast<size_t>(count));
        ++file.revision;
    }
    return true;
}

bool GfxConstantRegisters::setIntConstants(GfxShaderStage stage, int32_t start, const int32_t* values, int32_t count)
{
    File& file = files_[slot(stage)];
    if (!inside(start, count, GFX_INT_CONSTANTS) || (count > 0 && values == nullptr)) {
        return false;
    }
    if (count > 0) {
        std::memcpy(file.ints.data() + 4 * static_cast<size_t>(start), values, 16 * static_cast<size_t>(count));
        ++file.revision;
    }
    return true;
}

bool GfxConstantRegisters::setBoolConstants(GfxShaderStage stage, int32_t start, const int32_t* values, int32_t count)
{
    File& file = files_[slot(stage)];
    if (!inside(start, count, GFX_BOOL_CONSTANTS) || (count > 0 && values == nullptr)) {
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        file.bools[static_cast<size_t>(start + i)] = values[i] != 0 ? 1 : 0;
    }
    if (count > 0) {
        ++file.revision;
    }
    return true;
}

bool GfxConstantRegisters::floatConstants(GfxShaderStage stage, int32_t start, float* values, int32_t count) const
{
    if (!inside(start, count, gfxFloatConstantCount(stage))) {
        return false;
    }
    if (count > 0) {
        std::memcpy(values, floatData(stage) + 4 * static_cast<size_t>(start), 16 * static_cast<size_t>(count));
    }
    return true;
}

bool GfxConstantRegisters::intConstants(GfxShaderStage stage, int32_t start, int32_t* values, int32_t count) const
{
    if (!inside(start, count, GFX_INT_CONSTANTS)) {
        return false;
    }
    if (count > 0) {
        std::memcpy(values, intData(stage) + 4 * static_cast<size_t>(start), 16 * static_cast<size_t>(count));
    }
    return true;
}

bool GfxConstantRegisters::boolConstants(GfxShaderStage stage, int32_t start, int32_t* values, int32_t count) const
{
    if (!inside(start, count, GFX_BOOL_CONSTANTS)) {
        return false;
    }
    if (count > 0) {
        std::memcpy(values, boolData(stage) + start, 4 * static_cast<size_t>(count));
    }
    return true;
}

void GfxConstantRegisters::clear()
{
    for (File& file : files_) {
        std::fill(file.floats.begin(), file.floats.end(), 0.0f);
        file.ints.fill(0);
        file.bools.fill(0);
        ++file.revision;
    }
}

} // namespace kv::platform
