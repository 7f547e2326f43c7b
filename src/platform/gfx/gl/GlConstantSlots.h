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

// The first and last slot that read a register; -1 for a register no slot reads.
struct GlSlotSpan {
    int32_t first = -1;
    int32_t last = -1;
};

// Per register of a file of `registers`, the slots that read it: the look
// for changed slots then starts from the few registers a draw wrote.
std::vector<GlSlotSpan> glRegisterSlotSpans(const std::vector<int32_t>& slotRegisters, int32_t registers);

// The span of slots whose registers changed after `uploaded`, gathered from
// runs of registers that together hold every changed one: the answer
// glChangedConstantSlots gives for a window around the runs, reached from
// the runs' registers instead of from every slot.
class GlChangedSlotSearch {
public:
    GlChangedSlotSearch(const std::vector<GlSlotSpan>& registerSlots, const uint64_t* stamps, uint64_t uploaded)
        : registerSlots_(registerSlots), stamps_(stamps), uploaded_(uploaded)
    {
    }

    // Registers [first, end), inside the file.
    void addRun(int32_t first, int32_t end)
    {
        for (int32_t reg = first; reg < end; ++reg) {
            const GlSlotSpan& span = registerSlots_[static_cast<size_t>(reg)];
            if (span.first >= 0 && stamps_[reg] > uploaded_) {
                first_ = first_ < 0 ? span.first : std::min(first_, span.first);
                last_ = std::max(last_, span.last);
            }
        }
    }
    // As glChangedConstantSlots answers.
    bool result(int32_t activeSlots, int32_t* firstSlot, int32_t* slotCount) const;

private:
    const std::vector<GlSlotSpan>& registerSlots_;
    const uint64_t* stamps_;
    uint64_t uploaded_;
    int32_t first_ = -1;
    int32_t last_ = -1;
};

// `slotCount` slots from `firstSlot` into `out`, `width` words each: a copy
// of the slot's register, or zeros for one outside the file. Slots past the
// last are left as `out` held them.
template <size_t Width, typename Word>
void glGatherConstantSlotsOf(const std::vector<int32_t>& slotRegisters, const Word* file, int32_t firstSlot,
    int32_t slotCount, std::vector<Word>& out)
{
    out.resize(static_cast<size_t>(slotCount) * Width);
    const size_t end = std::min(static_cast<size_t>(firstSlot) + static_cast<size_t>(slotCount), slotRegisters.size());
    Word* target = out.data();
    for (size_t slotIndex = static_cast<size_t>(firstSlot); slotIndex < end; ++slotIndex, target += Width) {
        const int32_t reg = slotRegisters[slotIndex];
        if (reg >= 0) {
            std::memcpy(target, file + static_cast<size_t>(reg) * Width, Width * sizeof(Word));
        } else {
            std::fill_n(target, Width, Word {});
        }
    }
}

// The same for a width of 4 (vector registers) or 1 (bools), the copies
// made with the width known.
template <typename Word>
void glGatherConstantSlots(const std::vector<int32_t>& slotRegisters, const Word* file, int32_t width,
    int32_t firstSlot, int32_t slotCount, std::vector<Word>& out)
{
    if (width == 4) {
        glGatherConstantSlotsOf<4>(slotRegisters, file, firstSlot, slotCount, out);
    } else {
        glGatherConstantSlotsOf<1>(slotRegisters, file, firstSlot, slotCount, out);
    }
}

} // namespace kv::platform
