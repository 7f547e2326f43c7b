// Which slots of a program's constant array an upload sends and what they
// hold, from the translation's register ranges. Needs no GL context.
#include "platform/gfx/gl/GlConstantSlots.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace kv::platform {
namespace {

using Range = GlShaderTranslation::RegisterRange;

// Size of the register file, so valid registers are 0 to 7.
constexpr int32_t REGISTERS = 8;
// Stamp of the last upload. A register stamped 2 has been sent already, and one stamped 3 has
// changed since.
constexpr uint64_t UPLOADED = 2;

// A range is a first register and a count, and slots are numbered through the ranges in the order
// given, not by register. In {7, 3} the registers 8 and 9 lie outside the file; they still take
// slots, as -1, so that the next range starts at slot 3 where the program's array has it.
TEST(GlConstantSlots, EachSlotNamesItsRegisterOrNoneOutsideTheFile)
{
    EXPECT_EQ(glConstantSlotRegisters({{2, 2}, {6, 1}}, REGISTERS), (std::vector<int32_t> {2, 3, 6}));
    EXPECT_EQ(glConstantSlotRegisters({{7, 3}, {1, 1}}, REGISTERS), (std::vector<int32_t> {7, -1, -1, 1}));
    // An empty range takes no slot, and a register named twice gets two.
    EXPECT_EQ(glConstantSlotRegisters({{4, 1}, {0, 0}, {4, 1}}, REGISTERS), (std::vector<int32_t> {4, 4}));
    EXPECT_TRUE(glConstantSlotRegisters({}, REGISTERS).empty());
}

// One upload: the ranges give the slots, the changed registers and the window pick among them, and
// activeSlots cuts off the slots from that number on. firstSlot and slotCount are compared only
// where any is true.
struct ChangedCase {
    const char* what;
    std::vector<Range> ranges;
    std::vector<int32_t> changed; // registers stamped after the upload
    GlRegisterWindow window;
    int32_t activeSlots;
    bool any;
    int32_t firstSlot;
    int32_t slotCount;
};

// The answer is one span from the first changed slot to the last, so unchanged slots between them
// are sent too. Ranges {2, 2} and {6, 1} give slots for registers 2, 3, 6; changes in 2 and 6 hit
// slots 0 and 2, hence first 0 and count 3. With two active slots, slot 2 is out, and changes in 3
// and 6 leave slot 1 alone.
const ChangedCase CHANGED_CASES[] = {
    {"one register of a range", {{2, 2}, {6, 1}}, {3}, {0, REGISTERS}, 3, true, 1, 1},
    {"registers of two ranges span the slots between", {{2, 2}, {6, 1}}, {2, 6}, {0, REGISTERS}, 3, true, 0, 3},
    {"registers the program does not read", {{2, 2}, {6, 1}}, {0, 5, 7}, {0, REGISTERS}, 3, false, 0, 0},
    {"nothing changed", {{2, 2}, {6, 1}}, {}, {0, REGISTERS}, 3, false, 0, 0},
    {"only the window is looked at", {{2, 2}, {6, 1}}, {2, 6}, {0, 5}, 3, true, 0, 1},
    {"a window past the change", {{2, 2}, {6, 1}}, {2}, {3, REGISTERS}, 3, false, 0, 0},
    {"slots the linker dropped are not sent", {{2, 2}, {6, 1}}, {3, 6}, {0, REGISTERS}, 2, true, 1, 1},
    {"a change only in dropped slots sends nothing", {{2, 2}, {6, 1}}, {6}, {0, REGISTERS}, 2, false, 0, 0},
    {"a range reaching past the file", {{7, 3}, {1, 1}}, {1, 7}, {0, REGISTERS}, 4, true, 0, 4},
    {"a register read twice marks both slots", {{4, 1}, {1, 1}, {4, 1}}, {4}, {0, REGISTERS}, 3, true, 0, 3},
};

TEST(GlConstantSlots, ChangedSlotsSpanTheChangedRegistersInsideTheWindow)
{
    for (const ChangedCase& testCase : CHANGED_CASES) {
        SCOPED_TRACE(testCase.what);
        std::array<uint64_t, REGISTERS> stamps {};
        stamps.fill(UPLOADED);
        for (const int32_t reg : testCase.changed) {
            stamps[static_cast<size_t>(reg)] = UPLOADED + 1;
        }
        // No slot or count can be -7, so an output that was never written fails the comparison.
        int32_t firstSlot = -7;
        int32_t slotCount = -7;
        const bool any = glChangedConstantSlots(glConstantSlotRegisters(testCase.ranges, REGISTERS), stamps.data(),
            testCase.window, UPLOADED, testCase.activeSlots, &firstSlot, &slotCount);
        EXPECT_EQ(any, testCase.any);
        if (testCase.any) {
            EXPECT_EQ(firstSlot, testCase.firstSlot);
            EXPECT_EQ(slotCount, testCase.slotCount);
        }
    }
}

// The search from written runs against the look through every slot, for
// every run of registers of the file, every register changed or not, and
// the linker keeping all, some or none of the slots.
TEST(GlConstantSlots, TheSearchFromWrittenRunsAnswersAsTheLookThroughEverySlot)
{
    // The layouts cover a gap between ranges, a range past the file, a register read twice, the
    // whole file in order, overlapping ranges out of order, and no slots.
    const std::vector<Range> layouts[] = {
        {{2, 2}, {6, 1}},
        {{7, 3}, {1, 1}},
        {{4, 1}, {1, 1}, {4, 1}},
        {{0, 8}},
        {{5, 2}, {0, 3}, {6, 2}},
        {},
    };
    for (const std::vector<Range>& ranges : layouts) {
        const std::vector<int32_t> slotRegisters = glConstantSlotRegisters(ranges, REGISTERS);
        // One entry per register, with the first and last slot that read it, so the search can go
        // from a written register to its slots without a walk over the slots.
        const std::vector<GlSlotSpan> spans = glRegisterSlotSpans(slotRegisters, REGISTERS);
        ASSERT_EQ(spans.size(), static_cast<size_t>(REGISTERS));
        const auto slots = static_cast<int32_t>(slotRegisters.size());
        // Bit r of changed marks register r. The step of 7 takes 37 of the 256 patterns, from 0 to
        // 252, to keep the nested loops short.
        for (uint32_t changed = 0; changed < (1u << REGISTERS); changed += 7) {
            std::array<uint64_t, REGISTERS> stamps {};
            for (int32_t reg = 0; reg < REGISTERS; ++reg) {
                stamps[static_cast<size_t>(reg)] = (changed >> reg & 1u) != 0 ? UPLOADED + 1 : UPLOADED;
            }
            for (int32_t first = 0; first <= REGISTERS; ++first) {
                // Starting end at first includes the empty run, which must find nothing.
                for (int32_t end = first; end <= REGISTERS; ++end) {
                    // The written runs hold every changed register: here the
                    // one run and whatever changed outside it, register by
                    // register, as a ring of writes reports them.
                    std::array<uint64_t, REGISTERS> inRun = stamps;
                    for (int32_t reg = 0; reg < REGISTERS; ++reg) {
                        if (reg < first || reg >= end) {
                            inRun[static_cast<size_t>(reg)] = UPLOADED;
                        }
                    }
                    // Goes from no slot kept to one more than the layout has, so a limit past the
                    // end is tried as well.
                    for (int32_t active = 0; active <= slots + 1; ++active) {
                        SCOPED_TRACE(::testing::Message() << "slots " << slots << " changed " << changed << " run ["
                                                          << first << ", " << end << ") active " << active);
                        int32_t expectedFirst = -7;
                        int32_t expectedCount = -7;
                        // The full look gives the expected answer. It reads the same stamps as the
                        // search, over the whole file, so the two can differ only in how they find
                        // the slots.
                        const bool expected = glChangedConstantSlots(slotRegisters, inRun.data(), {0, REGISTERS},
                            UPLOADED, active, &expectedFirst, &expectedCount);
                        GlChangedSlotSearch search(spans, inRun.data(), UPLOADED);
                        search.addRun(first, end);
                        int32_t firstSlot = -7;
                        int32_t slotCount = -7;
                        ASSERT_EQ(search.result(active, &firstSlot, &slotCount), expected);
                        if (expected) {
                            EXPECT_EQ(firstSlot, expectedFirst);
                            EXPECT_EQ(slotCount, expectedCount);
                        }
                    }
                }
            }
        }
    }
}

// The slots read registers 4, 1, 2, 6, 4. Registers 2 and 6 changed, which are slots 2 and 3, so
// the span is first 2, count 2.
TEST(GlConstantSlots, RunsAddUpToTheSpanOfAllTheirChangedSlots)
{
    const std::vector<int32_t> slotRegisters = glConstantSlotRegisters({{4, 1}, {1, 2}, {6, 1}, {4, 1}}, REGISTERS);
    const std::vector<GlSlotSpan> spans = glRegisterSlotSpans(slotRegisters, REGISTERS);
    // Register 4 is read by slots 0 and 4; a register no slot reads has none.
    EXPECT_EQ(spans[4].first, 0);
    EXPECT_EQ(spans[4].last, 4);
    EXPECT_EQ(spans[0].first, -1);
    std::array<uint64_t, REGISTERS> stamps {};
    stamps.fill(UPLOADED);
    stamps[2] = UPLOADED + 1;
    stamps[6] = UPLOADED + 1;
    GlChangedSlotSearch search(spans, stamps.data(), UPLOADED);
    // The later registers are added first: the result must not depend on the order of the runs.
    // Registers 0 and 1 of the second run are unchanged and must not widen the span to slot 1.
    search.addRun(6, 7);
    search.addRun(0, 3);
    int32_t firstSlot = -7;
    int32_t slotCount = -7;
    ASSERT_TRUE(search.result(5, &firstSlot, &slotCount));
    EXPECT_EQ(firstSlot, 2);
    EXPECT_EQ(slotCount, 2);
    // Nothing added, nothing found.
    EXPECT_FALSE(GlChangedSlotSearch(spans, stamps.data(), UPLOADED).result(5, &firstSlot, &slotCount));
}

TEST(GlConstantSlots, GatheredSlotsCopyTheirRegistersAndZeroThoseOutsideTheFile)
{
    // Register r holds (10r, 10r + 1, 10r + 2, 10r + 3).
    std::array<float, 4 * REGISTERS> file {};
    for (size_t i = 0; i < file.size(); ++i) {
        // For i = 29 this is register 7, component 1: 7 * 10 + 1 = 71.
        file[i] = static_cast<float>(i / 4 * 10 + i % 4);
    }
    const std::vector<int32_t> slots = glConstantSlotRegisters({{7, 3}, {1, 2}}, REGISTERS);
    // The scratch holds what an earlier upload left.
    std::vector<float> out(20, 5.0f);
    // The arguments after the file are the values per register, the first slot and the slot count.
    // The slots read 7, -1, -1, 1, 2, and the two without a register must be written as zeros over
    // the old fives.
    glGatherConstantSlots(slots, file.data(), 4, 0, 5, out);
    EXPECT_EQ(out, (std::vector<float> {70, 71, 72, 73, 0, 0, 0, 0, 0, 0, 0, 0, 10, 11, 12, 13, 20, 21, 22, 23}));
    // Slots 3 and 4 land at the front of the output, which shrinks from 20 values to 8.
    glGatherConstantSlots(slots, file.data(), 4, 3, 2, out);
    EXPECT_EQ(out, (std::vector<float> {10, 11, 12, 13, 20, 21, 22, 23}));
    // Slots past the last keep what the scratch held.
    out.assign(8, 5.0f);
    // Slot 4 is the last one, so the second of the two asked for does not exist.
    glGatherConstantSlots(slots, file.data(), 4, 4, 2, out);
    EXPECT_EQ(out, (std::vector<float> {20, 21, 22, 23, 5, 5, 5, 5}));

    const std::array<int32_t, REGISTERS> bools {0, 1, 0, 1, 1, 0, 0, 1};
    std::vector<int32_t> flags;
    // With one value per register, the slots 6, 7, -1, 1 give 0, 1, 0 for the missing register,
    // and 1. The output starts empty and is sized by the call.
    glGatherConstantSlots(glConstantSlotRegisters({{6, 3}, {1, 1}}, REGISTERS), bools.data(), 1, 0, 4, flags);
    EXPECT_EQ(flags, (std::vector<int32_t> {0, 1, 0, 1}));
}

} // namespace
} // namespace kv::platform
