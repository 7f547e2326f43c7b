/*
 * Maps between a program's constant slots and the registers they read, and finds which slots need
 * a new upload. The slot-to-register list is built first, and the per-register spans are derived
 * from it. Changed slots can then be found by walking the list or by looking up written registers
 * in the spans; both give one contiguous range, which may include unchanged slots.
 */
#include "platform/gfx/gl/GlConstantSlots.h"

namespace kv::platform {

// With 256 registers, ranges of 2 from 0 and 3 from 254 give 0, 1, 254, 255, -1. The outside
// register keeps its slot so that later ones don't shift.
std::vector<int32_t> glConstantSlotRegisters(const std::vector<GlShaderTranslation::RegisterRange>& ranges,
    int32_t registers)
{
    std::vector<int32_t> slotRegisters;
    for (const GlShaderTranslation::RegisterRange& range : ranges) {
        for (int64_t i = 0; i < range.count; ++i) {
            // Added in 64 bits, so a range near the top of int32_t can't overflow.
            const int64_t reg = int64_t {range.first} + i;
            slotRegisters.push_back(reg >= 0 && reg < registers ? static_cast<int32_t>(reg) : -1);
        }
    }
    return slotRegisters;
}

std::vector<GlSlotSpan> glRegisterSlotSpans(const std::vector<int32_t>& slotRegisters, int32_t registers)
{
    std::vector<GlSlotSpan> spans(static_cast<size_t>(std::max(registers, 0)));
    for (size_t slotIndex = 0; slotIndex < slotRegisters.size(); ++slotIndex) {
        const int32_t reg = slotRegisters[slotIndex];
        if (reg < 0 || reg >= registers) {
            continue;
        }
        GlSlotSpan& span = spans[static_cast<size_t>(reg)];
        const auto slot = static_cast<int32_t>(slotIndex);
        // Slots come in rising order: a register read by slots 2 and 7 ends with the span 2 to 7.
        span.first = span.first < 0 ? slot : span.first;
        span.last = slot;
    }
    return spans;
}

bool GlChangedSlotSearch::result(int32_t activeSlots, int32_t* firstSlot, int32_t* slotCount) const
{
    // Slots 3 to 9 with 6 active become 3 to 5, a count of 3. When the first lies past the active
    // slots, the outputs stay untouched.
    const int32_t last = std::min(last_, activeSlots - 1);
    if (first_ < 0 || last < first_) {
        return false;
    }
    *firstSlot = first_;
    *slotCount = last - first_ + 1;
    return true;
}

bool glChangedConstantSlots(const std::vector<int32_t>& slotRegisters, const uint64_t* stamps,
    GlRegisterWindow window, uint64_t uploaded, int32_t activeSlots, int32_t* firstSlot, int32_t* slotCount)
{
    int64_t first = -1;
    int64_t last = -1;
    const auto slots = static_cast<int64_t>(slotRegisters.size());
    for (int64_t slotIndex = 0; slotIndex < slots; ++slotIndex) {
        const int32_t reg = slotRegisters[static_cast<size_t>(slotIndex)];
        // The window test comes first, so a slot marked -1 never indexes the stamps. A stamp equal
        // to `uploaded` counts as already sent.
        if (reg >= window.first && reg < window.end && stamps[reg] > uploaded) {
            first = first < 0 ? slotIndex : first;
            last = slotIndex;
        }
    }
    last = std::min<int64_t>(last, int64_t {activeSlots} - 1);
    if (first < 0 || last < first) {
        return false;
    }
    *firstSlot = static_cast<int32_t>(first);
    *slotCount = static_cast<int32_t>(last - first + 1);
    return true;
}

} // namespace kv::platform
