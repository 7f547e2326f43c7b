/*
 * Keeps the float, int and bool register values of the vertex and pixel stages and records what
 * each write changed. The setters check their range, then go through store(), which compares each
 * register with its new value and stamps only those that differ with the stage's next revision.
 * Float writes that changed something are also noted in a ring, from which floatChangesSince()
 * works out the registers an upload has to look at. clear() counts as a change of every register.
 */
#include "platform/gfx/shader/GfxConstantRegisters.h"

#include <algorithm>
#include <cstring>

namespace kv::platform {

GfxConstantRegisters::GfxConstantRegisters()
{
    // Only the float files are sized here, as their register counts differ by stage; the int and
    // bool files are fixed arrays. Values take four entries per register, stamps one.
    files_[slot(GFX_SHADER_VERTEX)].floats.resize(4 * GFX_VERTEX_FLOAT_CONSTANTS);
    files_[slot(GFX_SHADER_VERTEX)].floatStamps.resize(GFX_VERTEX_FLOAT_CONSTANTS);
    files_[slot(GFX_SHADER_PIXEL)].floats.resize(4 * GFX_PIXEL_FLOAT_CONSTANTS);
    files_[slot(GFX_SHADER_PIXEL)].floatStamps.resize(GFX_PIXEL_FLOAT_CONSTANTS);
}

template <typename Word>
void GfxConstantRegisters::store(File& file, Word* registers, uint64_t* stamps, uint64_t& kindChanged, int32_t start,
    const Word* values, int32_t count, size_t width)
{
    // The revision goes up at most once per call, at the first register that differs, so all
    // registers changed by one call share a stamp. If registers 5 to 7 are written and only 6
    // differs, only stamp 6 moves.
    bool changed = false;
    for (int32_t i = 0; i < count; ++i) {
        const auto index = static_cast<size_t>(start + i);
        Word* target = registers + index * width;
        const Word* source = values + static_cast<size_t>(i) * width;
        // Compares bits, not numbers: -0.0f over 0.0f counts as a change, a NaN over the same NaN
        // bits does not.
        if (std::memcmp(target, source, width * sizeof(Word)) == 0) {
            continue;
        }
        if (!changed) {
            ++file.revision;
            changed = true;
            kindChanged = file.revision;
        }
        std::memcpy(target, source, width * sizeof(Word));
        stamps[index] = file.revision;
    }
}

bool GfxConstantRegisters::inside(int32_t start, int32_t count, int32_t limit)
{
    // Compares with limit - start because start + count could overflow. An empty range at start ==
    // limit passes.
    return start >= 0 && count >= 0 && start <= limit && count <= limit - start;
}

bool GfxConstantRegisters::setFloatConstants(GfxShaderStage stage, int32_t start, const float* values, int32_t count)
{
    File& file = files_[slot(stage)];
    if (!inside(start, count, gfxFloatConstantCount(stage)) || (count > 0 && values == nullptr)) {
        return false;
    }
    const uint64_t before = file.floatChanged;
    store(file, file.floats.data(), file.floatStamps.data(), file.floatChanged, start, values, count, 4);
    if (file.floatChanged != before) {
        File::FloatWrite& slotFor = file.floatWrites[file.floatWriteCount % File::FLOAT_WRITES];
        // A full ring overwrites its oldest write, so that write's revision has to be saved first.
        // If revisions 1 to 33 are all float writes, the last replaces revision 1: a question
        // since 1 is still answered, one since 0 is refused.
        if (file.floatWriteCount >= File::FLOAT_WRITES) {
            file.forgottenRevision = std::max(file.forgottenRevision, slotFor.revision);
        }
        slotFor = {file.floatChanged, start, start + count};
        ++file.floatWriteCount;
    }
    return true;
}

bool GfxConstantRegisters::floatChangesSince(GfxShaderStage stage, uint64_t since, int32_t* first, int32_t* end) const
{
    int32_t low = 0;
    int32_t high = 0;
    const bool answered = visitFloatChangesSince(stage, since, [&](int32_t writeFirst, int32_t writeEnd) {
        // While the range is empty the first write is taken as it is, or low would stick at 0.
        // Writes [8, 10) and [2, 3) give [2, 10), gap included.
        low = high > low ? std::min(low, writeFirst) : writeFirst;
        high = std::max(high, writeEnd);
    });
    // The outputs stay untouched on refusal; an answer without changes gives the empty range [0,
    // 0).
    if (answered) {
        *first = low;
        *end = high;
    }
    return answered;
}

bool GfxConstantRegisters::setIntConstants(GfxShaderStage stage, int32_t start, const int32_t* values, int32_t count)
{
    File& file = files_[slot(stage)];
    if (!inside(start, count, GFX_INT_CONSTANTS) || (count > 0 && values == nullptr)) {
        return false;
    }
    store(file, file.ints.data(), file.intStamps.data(), file.intChanged, start, values, count, 4);
    return true;
}

bool GfxConstantRegisters::setBoolConstants(GfxShaderStage stage, int32_t start, const int32_t* values, int32_t count)
{
    File& file = files_[slot(stage)];
    if (!inside(start, count, GFX_BOOL_CONSTANTS) || (count > 0 && values == nullptr)) {
        return false;
    }
    // Stored as 0 or 1 whatever non-zero value came.
    for (int32_t i = 0; i < count; ++i) {
        const int32_t value = values[i] != 0 ? 1 : 0;
        // Stored one by one, so each bool register that changes gets a revision of its own.
        store(file, file.bools.data(), file.boolStamps.data(), file.boolChanged, start + i, &value, 1, 1);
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
        // The ring is not emptied: its writes are all older than this revision, so a look back
        // that is still answered stops before them.
        ++file.revision;
        std::fill(file.floatStamps.begin(), file.floatStamps.end(), file.revision);
        file.intStamps.fill(file.revision);
        file.boolStamps.fill(file.revision);
        file.floatChanged = file.revision;
        file.intChanged = file.revision;
        file.boolChanged = file.revision;
        // Every register was stamped: no upload older than this may trust
        // the recent writes alone.
        file.forgottenRevision = file.revision;
    }
}

} // namespace kv::platform
