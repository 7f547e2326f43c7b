// Where a translated stage's constant registers sit in its program's
// constant arrays: the registers of the translation's ranges laid end to end,
// one slot each. The per-draw upload looks up which slots changed and copies
// them out of the register file through a slot-to-register list made once
// per program, instead of walking the ranges on every draw.
#pragma once

#include "platform/gfx/gl/GlShaderTranslation.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kv::platform {

// Per slot, its register, or -1 for one outside a file of `registers`.
std::vector<int32_t> glConstantSlotRegisters(const std::vector<GlShaderTranslation::RegisterRange>& ranges,
    int32_t registers);

// Registers [first, end) of a file.
struct GlRegisterWindow {
    int32_t first = 0;
    int32_t end = 0;
};

// The span of slots, among the first `activeSlots`, whose registers changed
// after `uploaded` (by their stamps); false when none did. Only registers
// inside `window` (which lies inside the file) can have changed.
bool glChangedConstantSlots(const std::vector<int32_t>& slotRegisters, const uint64_t* stamps,
    GlRegisterWindow window, uint64_t uploaded, int32_t activeSlots, int32_t* firstSlot, int32_t* slotCount);

// `slotCount` slots from `firstSlot` into `out`, `width` words each: a copy
// of the slot's register, or zeros for one outside the file. Slots past the
// last are left as `out` held them.
template <typename Word>
void glGatherConstantSlots(const std::vector<int32_t>& slotRegisters, const Word* file, int32_t width,
    int32_t firstSlot, int32_t slotCount, std::vector<Word>& out)
{
    out.resize(static_cast<size_t>(slotCount) * static_cast<size_t>(width));
    const auto step = static_cast<size_t>(width);
    const size_t end = std::min(static_cast<size_t>(firstSlot) + static_cast<size_t>(slotCount), slotRegisters.size());
    Word* target = out.data();
    for (size_t slotIndex = static_cast<size_t>(firstSlot); slotIndex < end; ++slotIndex, target += step) {
        const int32_t reg = slotRegisters[slotIndex];
        if (reg >= 0) {
            std::memcpy(target, file + static_cast<size_t>(reg) * step, step * sizeof(Word));
        } else {
            std::fill_n(target, step, Word {});
        }
    }
}

} // namespace kv::platform
