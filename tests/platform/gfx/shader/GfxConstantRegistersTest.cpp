// What the constant registers tell an upload about the changes since it:
// the float registers the recent writes went to (a window that holds every
// changed register, or no answer once the writes reach back too far), and
// the revision each kind of register last changed at.
#include "platform/gfx/shader/GfxConstantRegisters.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

namespace kv::platform {
namespace {

// Checks how GfxConstantRegisters reports changes made after a given revision. A test writes
// registers, keeps revision() as the mark of an upload, writes again and then asks what changed
// since that mark. floatChangesSince answers with one half-open window, first up to but not
// including end, and visitFloatChangesSince with the separate writes; both return false when the
// history no longer reaches back to the mark. The last test compares the revisions at which float,
// int and bool registers last changed.
struct FloatWrite {
    int32_t start;
    int32_t count;
    float value; // every word of the registers written
};

// An empty window is written as first equal to end. When `answered` is false the two bounds are
// not compared.
struct WindowCase {
    const char* what;
    std::vector<FloatWrite> before; // written before the upload
    std::vector<FloatWrite> after;  // written after it
    bool answered;
    int32_t first;
    int32_t end;
};

// A failed ASSERT leaves this helper but not the calling test, which goes on with the failure
// recorded.
void writeFloats(GfxConstantRegisters& registers, const FloatWrite& write)
{
    std::vector<float> values(static_cast<size_t>(write.count) * 4, write.value);
    ASSERT_TRUE(registers.setFloatConstants(GFX_SHADER_VERTEX, write.start, values.data(), write.count));
}

// Each write must really change its register, since writing values already held does not count.
// The same register comes round every eight writes with a new value: c0 gets 1, then 9, then 17.
// The starts stay within c0 to c7, so a refused answer comes from the number of writes and not
// from their spread.
std::vector<FloatWrite> manyWrites(int32_t count)
{
    std::vector<FloatWrite> writes;
    for (int32_t i = 0; i < count; ++i)
        writes.push_back({i % 8, 1, static_cast<float>(i + 1)});
    return writes;
}

TEST(GfxConstantRegisters, FloatChangesSinceAnUploadLieInsideTheWindow)
{
    const WindowCase cases[] = {
        {"nothing written after the upload", {{0, 4, 1.0f}}, {}, true, 0, 0},
        {"one write", {}, {{8, 4, 1.0f}}, true, 8, 12},
        {"two writes apart span both", {}, {{40, 1, 1.0f}, {8, 4, 1.0f}}, true, 8, 41},
        {"writes before the upload are left out", {{0, 4, 1.0f}}, {{20, 2, 1.0f}}, true, 20, 22},
        {"a write of the values held changes nothing", {{4, 2, 3.0f}}, {{4, 2, 3.0f}}, true, 0, 0},
        {"more writes than are kept leave no answer", {}, manyWrites(40), false, 0, 0},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.what);
        GfxConstantRegisters registers;
        for (const FloatWrite& write : c.before)
            writeFloats(registers, write);
        // The mark must be taken between the two groups of writes: changes up to this revision
        // count as uploaded, and later ones have a higher stamp.
        const uint64_t uploaded = registers.revision(GFX_SHADER_VERTEX);
        for (const FloatWrite& write : c.after)
            writeFloats(registers, write);
        // Starting from -1 shows that the call fills in both bounds even when nothing changed,
        // where 0 and 0 are expected.
        int32_t first = -1;
        int32_t end = -1;
        ASSERT_EQ(registers.floatChangesSince(GFX_SHADER_VERTEX, uploaded, &first, &end), c.answered);
        if (!c.answered)
            continue;
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(end, c.end);
        // The window's claim checked against the stamps themselves.
        const uint64_t* stamps = registers.floatStamps(GFX_SHADER_VERTEX);
        // The check runs one way: a changed register must lie in the window, but the window may
        // hold unchanged ones. With writes to c40 and to c8 to c11 it spans 8 to 41, including c12
        // to c39.
        for (int32_t reg = 0; reg < gfxFloatConstantCount(GFX_SHADER_VERTEX); ++reg)
            if (stamps[reg] > uploaded) {
                EXPECT_GE(reg, first);
                EXPECT_LT(reg, end);
            }
        // The writes one by one, newest first, those that changed something
        // (in these cases every write after the upload, or none).
        std::vector<std::pair<int32_t, int32_t>> runs;
        ASSERT_TRUE(registers.visitFloatChangesSince(GFX_SHADER_VERTEX, uploaded,
            [&](int32_t runFirst, int32_t runEnd) { runs.emplace_back(runFirst, runEnd); }));
        std::vector<std::pair<int32_t, int32_t>> expected;
        // Walking backwards gives the newest write first, so c40 followed by c8 to c11 yields (8,
        // 12) and then (40, 41), not merged. An empty window means the writes changed nothing, and
        // no run is expected.
        for (auto write = c.after.rbegin(); write != c.after.rend(); ++write)
            if (first != end)
                expected.emplace_back(write->start, write->start + write->count);
        EXPECT_EQ(runs, expected);
    }
}

TEST(GfxConstantRegisters, AnUploadAfterTheDroppedWritesStillGetsAnAnswer)
{
    GfxConstantRegisters registers;
    for (const FloatWrite& write : manyWrites(40))
        writeFloats(registers, write);
    // The mark is newer than the forty writes, so it does not matter that some of them are no
    // longer kept. One write lies after it, and the window is exactly c30 and c31.
    const uint64_t uploaded = registers.revision(GFX_SHADER_VERTEX);
    writeFloats(registers, {30, 2, 7.0f});
    int32_t first = -1;
    int32_t end = -1;
    ASSERT_TRUE(registers.floatChangesSince(GFX_SHADER_VERTEX, uploaded, &first, &end));
    EXPECT_EQ(first, 30);
    EXPECT_EQ(end, 32);
    // The pixel stage keeps its own writes.
    ASSERT_TRUE(registers.floatChangesSince(GFX_SHADER_PIXEL, 0, &first, &end));
    // Asking from revision 0 gives an empty window, although the vertex stage has taken 41 writes
    // by now.
    EXPECT_EQ(first, end);
}

TEST(GfxConstantRegisters, AClearLeavesNoAnswerForAnUploadBeforeIt)
{
    GfxConstantRegisters registers;
    writeFloats(registers, {0, 1, 1.0f});
    const uint64_t uploaded = registers.revision(GFX_SHADER_VERTEX);
    // A clear touches registers without being one of the recorded writes, so a mark from before it
    // gets no answer, however few writes there were.
    registers.clear();
    int32_t first = -1;
    int32_t end = -1;
    EXPECT_FALSE(registers.floatChangesSince(GFX_SHADER_VERTEX, uploaded, &first, &end));
    // The visitor must not be called before a refusal, or a caller could act on half a list.
    bool visited = false;
    EXPECT_FALSE(registers.visitFloatChangesSince(GFX_SHADER_VERTEX, uploaded, [&](int32_t, int32_t) { visited = true; }));
    EXPECT_FALSE(visited);
    // A mark taken after the clear works again, and reports an empty window.
    const uint64_t cleared = registers.revision(GFX_SHADER_VERTEX);
    EXPECT_TRUE(registers.floatChangesSince(GFX_SHADER_VERTEX, cleared, &first, &end));
    EXPECT_EQ(first, end);
}

TEST(GfxConstantRegisters, EachKindKnowsWhenItLastChanged)
{
    GfxConstantRegisters registers;
    const std::array<float, 4> floats {1.0f, 2.0f, 3.0f, 4.0f};
    const std::array<int32_t, 4> ints {1, 2, 3, 4};
    const int32_t flag = 1;
    ASSERT_TRUE(registers.setFloatConstants(GFX_SHADER_VERTEX, 2, floats.data(), 1));
    const uint64_t afterFloats = registers.revision(GFX_SHADER_VERTEX);
    ASSERT_TRUE(registers.setIntConstants(GFX_SHADER_VERTEX, 1, ints.data(), 1));
    const uint64_t afterInts = registers.revision(GFX_SHADER_VERTEX);
    // The same float values again change nothing.
    ASSERT_TRUE(registers.setFloatConstants(GFX_SHADER_VERTEX, 2, floats.data(), 1));
    ASSERT_TRUE(registers.setBoolConstants(GFX_SHADER_VERTEX, 3, &flag, 1));
    const uint64_t afterBools = registers.revision(GFX_SHADER_VERTEX);

    // The repeated float write came after the int write. Had it counted as a change, floatChanged
    // would be above afterInts instead of equal to afterFloats.
    EXPECT_EQ(registers.floatChanged(GFX_SHADER_VERTEX), afterFloats);
    EXPECT_EQ(registers.intChanged(GFX_SHADER_VERTEX), afterInts);
    EXPECT_EQ(registers.boolChanged(GFX_SHADER_VERTEX), afterBools);
    EXPECT_LT(afterFloats, afterInts);
    EXPECT_LT(afterInts, afterBools);
    // Zero means that the kind has not changed yet on this stage.
    EXPECT_EQ(registers.floatChanged(GFX_SHADER_PIXEL), 0u);
    registers.clear();
    // A clear counts as a change even for the pixel stage, to which nothing was written, so its
    // float revision moves from 0 to the current one.
    EXPECT_EQ(registers.floatChanged(GFX_SHADER_PIXEL), registers.revision(GFX_SHADER_PIXEL));
    EXPECT_EQ(registers.boolChanged(GFX_SHADER_VERTEX), registers.revision(GFX_SHADER_VERTEX));
}

} // namespace
} // namespace kv::platform
