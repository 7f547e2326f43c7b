/*
 * Checks how animation texts such as "0.5[walk] &0.25[limp]" become sequences of items, how bad
 * texts are reported and how sequences survive saving. The fixture holds an in-memory library, a
 * captured log and one sequence that parse fills. Names in a text are looked up in that library,
 * which supplies the loop flag and the length of an item. Since the log collects across calls,
 * tests that loop over cases clear it before each one. The last two tests take a parsed sequence
 * through a memory stream, first intact and then damaged.
 */
#include "model/anim/AnimationSequence.h"

#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"
#include "model/anim/AnimationLibraryFake.h"
#include "support/LoggedTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace kv {
namespace {

using Item = AnimationSequenceItem;

// walk loops over 26 frames (1 s), the others play once.
class AnimationSequenceTest : public ::testing::Test {
protected:
    // Lengths follow from the frame counts as (frames - 1) / 25 seconds: 11 frames give 0.4, 51
    // give 2 and the single frame of pose gives 0. The final clear lets each test start with an
    // empty log.
    AnimationSequenceTest()
    {
        library.add("walk", 26, true);
        library.add("limp", 11);
        library.add("run", 11);
        library.add("wave", 51);
        library.add("sit", 6);
        library.add("idle_sit", 6);
        library.add("jump", 16);
        library.add("walk,2", 6);
        library.add("pose", 1);
        log->clear();
    }

    bool parse(const std::string& text) { return AnimationSequence::parse(sequence, text, library.animations); }
    std::vector<std::string> texts() { return test::loggedTexts(log.get()); }
    // Looks for an exact text among all records, for tests that don't fix what else is logged.
    bool logged(const std::string& text)
    {
        const std::vector<std::string> all = texts();
        return std::find(all.begin(), all.end(), text) != all.end();
    }

    // Declared before the library so that it already captures while the library is built and is
    // destroyed after it.
    ScopedLogger log;
    test::AnimationLibraryFake library;
    AnimationSequence sequence;
};

// The flags decide how two of the numbers are read. With ITEM_PLAY_PASSES playTime counts passes,
// otherwise seconds, and with ITEM_START_FRACTION start is a part of the animation, so 0.5 is half
// way. The length is that of one pass at normal speed.
struct ExpectedItem {
    const char* name;
    uint32_t flags;
    double blendPeriod;
    double start;
    double playTime;
    double speed;
    double weight;
    double length;
};

TEST_F(AnimationSequenceTest, TextsParseIntoTheirItems)
{
    constexpr uint32_t PASSES = Item::ITEM_PLAY_PASSES;
    constexpr uint32_t LOOP = Item::ITEM_LOOP;
    // Partial weights are taken from the whole item that heads their group: with two partials of
    // 0.25 walk keeps 1 - 0.25 - 0.25 = 0.5, and the partials share its blending period. A bare &
    // weighs -1, which raises the head to 1 - (-1) = 2. A reversed item starts at fraction 1, its
    // end, unless the text gives a start, as 0.2 does for limp.
    const struct {
        const char* text;
        uint32_t sequenceFlags;
        std::vector<ExpectedItem> items;
        const char* what;
    } cases[] = {
        {"[walk]", 0, {{"walk", PASSES | LOOP, 1.0, 0.0, 1.0, 1.0, 1.0, 1.0}}, "every default, the loop from the data"},
        {"0.3[walk 2,1.5]", 0, {{"walk", LOOP, 0.3, 0.0, 2.0, 1.5, 1.0, 1.0}}, "blending, seconds of play, speed"},
        {"[x0.5 walk x3]", 0, {{"walk", Item::ITEM_START_FRACTION | PASSES | LOOP, 1.0, 0.5, 3.0, 1.0, 1.0, 1.0}},
         "start half way, three passes"},
        {"[x* walk]", 0,
         {{"walk", Item::ITEM_START_FRACTION | PASSES | LOOP | Item::ITEM_RANDOM_START, 1.0, 0.0, 1.0, 1.0, 1.0, 1.0}},
         "a random start"},
        {"[-walk]", 0,
         {{"walk", Item::ITEM_REVERSE | Item::ITEM_START_FRACTION | PASSES | LOOP, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0}},
         "backwards from the end"},
        {"[0.2 -limp]", 0, {{"limp", Item::ITEM_REVERSE | PASSES, 1.0, 0.2, 1.0, 1.0, 1.0, 0.4}},
         "backwards from a start of its own"},
        {"[walk] &0.3[limp]", 0,
         {{"walk", PASSES | LOOP, 1.0, 0.0, 1.0, 1.0, 0.7, 1.0},
          {"limp", PASSES | Item::ITEM_PARTIAL_WEIGHT, 1.0, 0.0, 1.0, 1.0, 0.3, 0.4}},
         "a partial weight takes its part from the item before and its blending period"},
        {"0.5[walk] &0.25[limp] &0.25[run] [wave]", 0,
         {{"walk", PASSES | LOOP, 0.5, 0.0, 1.0, 1.0, 0.5, 1.0},
          {"limp", PASSES | Item::ITEM_PARTIAL_WEIGHT, 0.5, 0.0, 1.0, 1.0, 0.25, 0.4},
          {"run", PASSES | Item::ITEM_PARTIAL_WEIGHT, 0.5, 0.0, 1.0, 1.0, 0.25, 0.4},
          {"wave", PASSES, 1.0, 0.0, 1.0, 1.0, 1.0, 2.0}},
         "a group of two partials; the item after stays whole"},
        {"&0.4[limp] [walk]", 0,
         {{"limp", PASSES | Item::ITEM_PARTIAL_WEIGHT, 0.0, 0.0, 1.0, 1.0, 0.4, 0.4},
          {"walk", PASSES | LOOP, 1.0, 0.0, 1.0, 1.0, 1.0, 1.0}},
         "a partial before any head keeps its weight"},
        {"[walk] &[limp]", 0,
         {{"walk", PASSES | LOOP, 1.0, 0.0, 1.0, 1.0, 2.0, 1.0},
          {"limp", PASSES | Item::ITEM_PARTIAL_WEIGHT, 1.0, 0.0, 1.0, 1.0, -1.0, 0.4}},
         "a mixing mark without a number weighs -1"},
        {"^[wave]", AnimationSequence::SEQUENCE_END_MARK, {{"wave", PASSES, 1.0, 0.0, 1.0, 1.0, 1.0, 2.0}},
         "the end mark"},
        {"  ^ *[walk] [wave]", AnimationSequence::SEQUENCE_END_MARK,
         {{"walk", PASSES | LOOP | Item::ITEM_RANDOM_START, 1.0, 0.0, 1.0, 1.0, 1.0, 1.0},
          {"wave", PASSES, 1.0, 0.0, 1.0, 1.0, 1.0, 2.0}},
         "both marks: the random start goes to the first item only"},
        {"[sit] [idle_sit] &", AnimationSequence::SEQUENCE_IDLE,
         {{"sit", PASSES, 1.0, 0.0, 1.0, 1.0, 1.0, 0.2}, {"idle_sit", PASSES, 1.0, 0.0, 1.0, 1.0, 1.0, 0.2}},
         "the idle mark at the end"},
        {"& [sit] [idle_sit]", AnimationSequence::SEQUENCE_IDLE,
         {{"sit", PASSES, 1.0, 0.0, 1.0, 1.0, 1.0, 0.2}, {"idle_sit", PASSES, 1.0, 0.0, 1.0, 1.0, 1.0, 0.2}},
         "the idle mark in front"},
        {"#[jump]", 0, {{"jump", PASSES | Item::ITEM_TELEPORT, 0.0, 0.0, 1.0, 1.0, 1.0, 0.6}},
         "a teleport without blending"},
        {"#0.2[jump]", 0, {{"jump", PASSES | Item::ITEM_TELEPORT, 0.2, 0.0, 1.0, 1.0, 1.0, 0.6}},
         "a teleport with blending"},
        {"[walk,2]", 0, {{"walk,2", PASSES, 1.0, 0.0, 1.0, 1.0, 1.0, 0.2}}, "a comma after the name belongs to it"},
        {"[walk , 2]", 0, {{"walk", PASSES | LOOP, 1.0, 0.0, 1.0, 2.0, 1.0, 1.0}}, "a speed after a blank"},
        {" \r\n[walk\n2\r]\n", 0, {{"walk", LOOP, 1.0, 0.0, 2.0, 1.0, 1.0, 1.0}}, "line ends are blanks in items"},
        {"   ", 0, {}, "spaces only: no items"},
        {"[walk] [", 0, {{"walk", PASSES | LOOP, 1.0, 0.0, 1.0, 1.0, 1.0, 1.0}},
         "an item cut off after its bracket ends the list"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SCOPED_TRACE(c.text);
        log->clear();
        // The sequence still holds the items and flags of the case before, so the checks below
        // also prove that parse replaces them. The text of blanks must leave an empty list.
        ASSERT_TRUE(parse(c.text));
        EXPECT_EQ(log->errorCount(), 0);
        EXPECT_EQ(sequence.flags, c.sequenceFlags);
        // Stops the test on a mismatch, since the loop below indexes the expected items by the
        // parsed count.
        ASSERT_EQ(sequence.items.count(), static_cast<int32_t>(c.items.size()));
        for (int32_t i = 0; i < sequence.items.count(); ++i) {
            const Item& item = sequence.items[i];
            const ExpectedItem& expected = c.items[static_cast<size_t>(i)];
            SCOPED_TRACE(i);
            EXPECT_EQ(item.nameView(), expected.name);
            EXPECT_EQ(item.flags, expected.flags);
            // The numbers of the text are read at float precision.
            EXPECT_FLOAT_EQ(static_cast<float>(item.blendPeriod), static_cast<float>(expected.blendPeriod));
            EXPECT_FLOAT_EQ(static_cast<float>(item.start), static_cast<float>(expected.start));
            EXPECT_FLOAT_EQ(static_cast<float>(item.playTime), static_cast<float>(expected.playTime));
            EXPECT_FLOAT_EQ(static_cast<float>(item.speed), static_cast<float>(expected.speed));
            EXPECT_FLOAT_EQ(static_cast<float>(item.weight), static_cast<float>(expected.weight));
            // The length comes from the frame count and not from the text, so it is compared at
            // double precision.
            EXPECT_DOUBLE_EQ(item.length, expected.length);
            // Items are compared with memcmp in the saving test below, where stray bytes in the
            // padding would count as a difference.
            EXPECT_EQ(item.padding, 0u);
        }
    }
}

// The report: the message as a system error, then the text, then a caret
// under the error (an empty line for an error at the end of the text).
TEST_F(AnimationSequenceTest, MalformedTextsAreReportedWithTheTextAndACaret)
{
    // The position counts characters from zero and points at the offending one. In "[walk ,0]" the
    // comma is at 6 and the refused speed at 7.
    const struct {
        const char* text;
        const char* message;
        int32_t position;    // -1: at the end
    } cases[] = {
        {"[walk x2,x2]", "[x] prefix not supported for animation speed", 9},
        {"[walk ,0]", "speed value must be more than 0", 7},
        {"x0.5[walk]", "[x] prefix not supported for blending period", 0},
        {"[walk", "Unexpected EOL : Await for text end", -1},
        {"[walk ", "Unexpected EOL", -1},
        {"[walk 2", "Unexpected EOL: Await for float end", -1},
        {"[walk 2 ", "Unexpected EOL", -1},
        {"[walk ,", "Unexpected EOL: Await for float", -1},
        {"walk]", "Expected symbol '['", 0},
        {"[walk] [limp 2 3]", "Expected symbol ']'", 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        log->clear();
        EXPECT_FALSE(parse(c.text));
        // Position 0 gives a caret without spaces before it.
        const std::string caret = c.position < 0 ? "" : std::string(static_cast<size_t>(c.position), ' ') + "^";
        const std::vector<std::string> expected = {c.message, c.text, caret};
        EXPECT_EQ(texts(), expected);
        ASSERT_EQ(log->recordCount(), 3);
        EXPECT_EQ(log->record(0).kind, LOG_SYSERROR);
        EXPECT_EQ(log->record(1).kind, LOG_INFO);
        EXPECT_EQ(log->record(2).kind, LOG_INFO);
    }
}

TEST_F(AnimationSequenceTest, AnEmptyTextIsRefused)
{
    // Only a text of length zero is an error; blanks alone parse to no items. There is nothing to
    // point at, so one record is logged without text and caret lines.
    EXPECT_FALSE(parse(""));
    EXPECT_EQ(texts(), std::vector<std::string>{"Expected animation sequence, but found empty string"});
    EXPECT_EQ(log->record(0).kind, LOG_SYSERROR);
}

TEST_F(AnimationSequenceTest, WeightsAboveOneEmptyTheList)
{
    // The partials add up to 0.6 + 0.6 = 1.2, more than the head has to give. The message names
    // the head, walk, and the items already parsed are dropped too.
    EXPECT_FALSE(parse("[walk] &0.6[limp] &0.6[run]"));
    EXPECT_TRUE(logged("Invalid blending weights SUM for animation [walk], now=1.200000"));
    EXPECT_TRUE(sequence.items.empty());
}

TEST_F(AnimationSequenceTest, ASingleItemCannotBeIdle)
{
    // The parse still succeeds: the idle mark is dropped with a message and the item stays.
    EXPECT_TRUE(parse("[sit] &"));
    EXPECT_TRUE(logged("IDLE NOT VALID FOR SINGLE ANIMATION: {[sit] &}"));
    EXPECT_FALSE(sequence.idle());
    EXPECT_EQ(sequence.items.count(), 1);
}

TEST_F(AnimationSequenceTest, AnimationsThatCannotPlayFailTheirItem)
{
    // The rows share one library and depend on their order. The first makes the manager log the
    // missing file, so the second expects the compiler's message alone. Neither walk nor another
    // good item before the bad one saves the text.
    const struct {
        const char* text;
        std::vector<std::string> messages;
        const char* what;
    } cases[] = {
        {"[walk] [missing]",
         {"Fail while create animation data [missing]: Resource file [missing.ani4] not found",
          "Animation stack compiler: Can't load animation [missing] data"},
         "an animation without its file, reported once by the manager"},
        {"[missing]", {"Animation stack compiler: Can't load animation [missing] data"}, "asked again"},
        {"[-]", {"Animation stack compiler: Can't load animation [] data"}, "no name left after the reverse mark"},
        {"[pose]", {}, "a single frame fails quietly"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log->clear();
        EXPECT_FALSE(parse(c.text));
        EXPECT_EQ(texts(), c.messages);
    }
}

TEST_F(AnimationSequenceTest, ALongNameIsCutTo127Characters)
{
    const std::string name(130, 'a');
    // Only the cut name is in the library, so the parse succeeds only if the lookup of the 130
    // characters ends at those 127.
    library.add(name.substr(0, 127), 11);
    EXPECT_TRUE(parse("[" + name + "]"));
    ASSERT_EQ(sequence.items.count(), 1);
    EXPECT_EQ(sequence.items[0].nameView(), name.substr(0, 127));
}

TEST_F(AnimationSequenceTest, TheCaretOfAFarErrorStaysInsideTheReport)
{
    const std::string text = std::string(3000, ' ') + "walk]";
    EXPECT_FALSE(parse(text));
    ASSERT_EQ(log->recordCount(), 3);
    // The error is at position 3000, but the caret line stops at 2047 characters, with the caret
    // as the last of them.
    EXPECT_EQ(log->record(2).text, std::string(2046, ' ') + "^");
}

TEST_F(AnimationSequenceTest, ASavedSequenceReadsBackByteForByte)
{
    // The three items cover the end mark, a random start, a partial weight, a teleport, reverse
    // play, two passes and a speed, so most fields differ from their defaults somewhere.
    ASSERT_TRUE(parse("^ *[walk] &0.3[limp] #0.2[-jump x2,1.5]"));
    MemoryStream saved;
    ASSERT_EQ(sequence.write(saved), 8 + 3 * Item::RECORD_BYTES);
    // Writing leaves the stream at its end, so it must be rewound before reading.
    ASSERT_EQ(saved.setPosition(0), 0);
    AnimationSequence again;
    ASSERT_EQ(again.read(saved), saved.size());
    EXPECT_EQ(again.flags, sequence.flags);
    ASSERT_EQ(again.items.count(), sequence.items.count());
    // Compares the items as raw memory, so a field that isn't saved and restored exactly shows up
    // even without a check of its own.
    EXPECT_EQ(std::memcmp(again.items.data(), sequence.items.data(), 3 * sizeof(Item)), 0);
    MemoryStream rewritten;
    ASSERT_EQ(again.write(rewritten), saved.size());
    EXPECT_EQ(std::memcmp(rewritten.data(), saved.data(), static_cast<size_t>(saved.size())), 0);
}

TEST_F(AnimationSequenceTest, BadSavedSequencesAreRefused)
{
    ASSERT_TRUE(parse("[walk] [wave]"));
    MemoryStream saved;
    ASSERT_GT(sequence.write(saved), 0);
    const std::string bytes(reinterpret_cast<const char*>(saved.data()), static_cast<size_t>(saved.size()));
    std::string hostileCount = bytes;
    const uint32_t huge = 0xFFFFFFF0u;
    // The count sits at byte 4, after the flags. This value is about four billion unsigned and -16
    // signed, so it must be refused under either reading.
    std::memcpy(hostileCount.data() + 4, &huge, 4);
    std::string unterminated = bytes;
    // Skips the 8 header bytes and the first 4 of the first record to reach its name, then
    // overwrites the whole field, terminator included.
    std::memset(unterminated.data() + 8 + 4, 'n', Item::NAME_BYTES);
    const struct {
        std::string bytes;
        bool taken;
        const char* what;
    } cases[] = {
        {bytes.substr(0, 6), false, "cut inside the count"},
        {bytes.substr(0, 8 + Item::RECORD_BYTES + 100), false, "cut inside the items"},
        {hostileCount, false, "a count far beyond the stream"},
        {unterminated, true, "a name that fills its field"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log->clear();
        MemoryStream in;
        ASSERT_EQ(in.write(c.bytes.data(), static_cast<int32_t>(c.bytes.size())), static_cast<int32_t>(c.bytes.size()));
        ASSERT_EQ(in.setPosition(0), 0);
        AnimationSequence read;
        // Preset to a nonzero value so that the check for zero shows that a failed read resets the
        // flags.
        read.flags = 0x7;
        EXPECT_EQ(read.read(in) >= 0, c.taken);
        if (!c.taken) {
            EXPECT_GT(log->errorCount(), 0);
            EXPECT_TRUE(read.items.empty());
            EXPECT_EQ(read.flags, 0u);
        } else {
            ASSERT_EQ(read.items.count(), 2);
            // The name isn't refused but loses its last character, which leaves room for the
            // terminator.
            EXPECT_EQ(read.items[0].nameView(), std::string(127, 'n'));
        }
    }
}

} // namespace
} // namespace kv
