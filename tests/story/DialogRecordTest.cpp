// The dialog's saved record: its empty size, a round trip of aliases and
// handler names in order, long handler names cut while their bytes are
// consumed, and damaged records refused with nothing kept.
#include "DialogScriptFixture.h"
#include "core/log/Logger.h"
#include "core/stream/FieldWriter.h"
#include "core/stream/MemoryStream.h"
#include "story/DialogRecord.h"
#include "support/FailingStream.h"
#include "support/LoggedTexts.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

namespace kv::test {
namespace {

// Checks the saved dialog record at two levels. The first tests work on plain DialogRecordFields:
// recordBytes writes them to a memory stream, and readDialogRecord must give the same fields back,
// or refuse the bytes and leave its output untouched. The DialogRecordRestore tests go through a
// live Dialog, whose write and read carry the aliases, handlers, phrase index and flags but not
// the label. Both levels rely on one contract: a successful call returns the number of bytes it
// wrote or read, and a failed one returns a negative value.
std::string recordBytes(const DialogRecordFields& fields)
{
    MemoryStream out;
    const int32_t written = writeDialogRecord(out, fields);
    // The returned count must match what reached the stream; the tests below compare the reader's
    // count with the size of these bytes.
    EXPECT_EQ(written, out.size());
    return contentsOf(out);
}

// A dialog that played to its second phrase, was pushed, has three aliases
// (in table order) and every handler set.
DialogRecordFields savedDialog()
{
    DialogRecordFields fields;
    fields.phraseIndex = 2;
    // Bits from both halves of the word, so a record that kept only 16 bits of flags would lose
    // 0x10000 and fail the round trip.
    fields.flags = 0x1u | 0x8000u | 0x10000u;
    fields.aliases = {
        {"keeper", "keeper", 0x01000003u, 1, ""},
        {"speaker", "keeper", 0x3u, 2, "visitor"},
        {"visitor", "visitor", 0, 0, ""},
    };
    fields.currentSpeaker = 3;
    fields.previousSpeaker = 7;
    // The third name is empty between set ones: it still needs its own length field, or the names
    // after it would move up a slot.
    fields.handlers = {"on_started", "on_finished", "", "on_phrase_finished", "subtitle_on", "subtitle_off"};
    return fields;
}

TEST(DialogRecordTest, AnEmptyDialogWritesFortyFourBytesAndReadsBack)
{
    const DialogRecordFields empty;
    const std::string bytes = recordBytes(empty);
    // Eleven int32 values: phrase index, flags, alias count, two speakers and six handler lengths,
    // 11 * 4 = 44. Without aliases and names nothing else is written.
    ASSERT_EQ(bytes.size(), 44u);
    EXPECT_EQ(bytes.substr(0, 4), int32Bytes(-1));

    // Starts from a filled record, so the read has to clear the aliases and handler names already
    // there.
    DialogRecordFields read = savedDialog();
    MemoryStream in = memoryStreamOf(bytes);
    EXPECT_EQ(readDialogRecord(in, read), 44);
    EXPECT_EQ(read, empty);
}

TEST(DialogRecordTest, AliasesSpeakersFlagsAndHandlersRoundTripInOrder)
{
    const DialogRecordFields saved = savedDialog();
    const std::string bytes = recordBytes(saved);
    DialogRecordFields read;
    MemoryStream in = memoryStreamOf(bytes);
    EXPECT_EQ(readDialogRecord(in, read), static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(read, saved);
    ASSERT_EQ(read.aliases.size(), 3u);
    EXPECT_EQ(read.aliases[1].name, "speaker");
    EXPECT_EQ(read.aliases[1].lookTarget, "visitor");
    EXPECT_EQ(read.aliases[1].lookMode, 2);
    // The link has bits in its highest and lowest byte; cut to 16 bits it would come back as 3.
    EXPECT_EQ(read.aliases[0].link.word(), 0x01000003u);
    // Writing the fields again compares them byte by byte, which does not depend on what the
    // comparison of two records covers.
    EXPECT_EQ(recordBytes(read), bytes);
}

TEST(DialogRecordTest, AHandlerNameAboveTheBufferIsCutWhileTheRestStillReads)
{
    DialogRecordFields saved = savedDialog();
    saved.handlers[DIALOG_ON_PHRASE_STARTED] = std::string(3000, 'h');
    DialogRecordFields read;
    const std::string bytes = recordBytes(saved);
    MemoryStream in = memoryStreamOf(bytes);
    // Of the 3000 characters 2047 are kept and 953 dropped, yet the count returned covers them
    // all. If the reader stopped at the cut, the leftover bytes would be taken for the length of
    // the next handler.
    EXPECT_EQ(readDialogRecord(in, read), static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(read.handlers[DIALOG_ON_PHRASE_STARTED], std::string(2047, 'h'));
    // The handlers after it are where they were.
    EXPECT_EQ(read.handlers[DIALOG_ON_PHRASE_FINISHED], "on_phrase_finished");
    EXPECT_EQ(read.handlers[DIALOG_ON_SUBTITLE_FINISHED], "subtitle_off");
}

// Where the fields of the one-alias record lie.
constexpr int32_t DLG_ALIAS_COUNT = 8;
// Offset 12 follows phrase index, flags and alias count. Alias strings have a two-byte length, so
// the next length lies at 12 + 2 + 7 = 21.
constexpr int32_t DLG_ALIAS_NAME_LENGTH = 12;
constexpr int32_t DLG_ALIAS_TARGET_LENGTH = 21; // after "speaker"
constexpr int32_t DLG_ALIAS_LOOK_LENGTH = 29;   // after "keeper"
// "visitor" ends at 29 + 2 + 7 = 38, and link, mode and both speakers add 16. Handler lengths take
// four bytes, unlike those of alias strings.
constexpr int32_t DLG_FIRST_HANDLER_LENGTH = 54; // after "visitor", link, mode and both speakers
// "go" ends at 54 + 4 + 2 = 60, and four empty handlers add four bytes each.
constexpr int32_t DLG_LAST_HANDLER_LENGTH = 76;  // after "go" and four empty handlers

// One overwritten count or length in an otherwise good record, so a refusal can be traced to that
// value.
struct DialogRecordDamage {
    const char* what;
    int32_t offset;
    int32_t value;
    int32_t width; // 2 or 4 bytes
};

TEST(DialogRecordTest, DamagedRecordsAreRefusedAndKeepNothing)
{
    DialogRecordFields small;
    small.phraseIndex = 1;
    small.aliases = {{"speaker", "keeper", 3, 2, "visitor"}};
    small.handlers[DIALOG_ON_STARTED] = "go";
    small.handlers[DIALOG_ON_SUBTITLE_FINISHED] = "end";
    const std::string good = recordBytes(small);
    // The size, 76 + 4 + 3, and the spots checked next tie the offsets above to the real layout.
    // If a field moved, the damage would hit other bytes and the refusals would prove nothing.
    ASSERT_EQ(good.size(), 83u);
    ASSERT_EQ(good.substr(DLG_ALIAS_NAME_LENGTH + 2, 7), "speaker");
    ASSERT_EQ(good.substr(DLG_FIRST_HANDLER_LENGTH, 4), int32Bytes(2));
    ASSERT_EQ(good.substr(DLG_LAST_HANDLER_LENGTH, 4), int32Bytes(3));

    // Several values sit right at a limit. After the count 83 - 12 = 71 bytes are left and an
    // alias takes at least 3 * 2 + 2 * 4 = 14, so five could fit (70) but six (84) cannot. A last
    // handler length of 4 asks for one byte more than "end" has. The values near the top of int32
    // would overflow a 32-bit sum or product made before the check.
    const DialogRecordDamage damages[] = {
        {"a negative alias count", DLG_ALIAS_COUNT, -1, 4},
        {"more aliases than bytes left", DLG_ALIAS_COUNT, 6, 4},
        {"an alias count near the top of int32", DLG_ALIAS_COUNT, 0x7fffffff, 4},
        {"an alias name above 127", DLG_ALIAS_NAME_LENGTH, 128, 2},
        {"an alias target above 127", DLG_ALIAS_TARGET_LENGTH, 200, 2},
        {"a look target above 127", DLG_ALIAS_LOOK_LENGTH, 0xffff, 2},
        {"a negative handler length", DLG_FIRST_HANDLER_LENGTH, -2, 4},
        {"the smallest int32 as a handler length", DLG_FIRST_HANDLER_LENGTH, INT32_MIN, 4},
        {"a handler longer than the bytes left", DLG_LAST_HANDLER_LENGTH, 4, 4},
        {"a handler length near the top of int32", DLG_LAST_HANDLER_LENGTH, 0x7ffffff0, 4},
    };
    ScopedLogger log;
    for (const DialogRecordDamage& damage : damages) {
        SCOPED_TRACE(damage.what);
        std::string bad = good;
        // Copies the first bytes of the int32, which are the low ones on a little-endian machine:
        // 128 with width 2 is stored as 80 00.
        std::memcpy(bad.data() + damage.offset, &damage.value, static_cast<size_t>(damage.width));
        // Filled beforehand, so a field overwritten before the refusal shows in the comparison.
        DialogRecordFields kept = savedDialog();
        // Cleared for each damage, or the message of an earlier one would satisfy the check below.
        log->clear();
        MemoryStream in = memoryStreamOf(bad);
        EXPECT_EQ(readDialogRecord(in, kept), -1);
        EXPECT_EQ(kept, savedDialog());
        EXPECT_FALSE(loggedTexts(log.get()).empty()) << "a refusal is logged";
    }
}

TEST(DialogRecordTest, EveryCutShortRecordIsRefused)
{
    const std::string good = recordBytes(savedDialog());
    ScopedLogger log;
    // Runs from no bytes to one byte short of the whole, so the cut falls inside the fields as
    // well as between them.
    for (size_t length = 0; length < good.size(); ++length) {
        DialogRecordFields kept;
        MemoryStream in = memoryStreamOf(good.substr(0, length));
        EXPECT_LT(readDialogRecord(in, kept), 0) << length << " bytes";
        ASSERT_EQ(kept, DialogRecordFields{}) << length << " bytes";
    }
}

TEST(DialogRecordTest, AStreamErrorEndsTheWriteOrReadWithItsResult)
{
    const std::string good = recordBytes(savedDialog());
    ScopedLogger log;
    // The number of stream calls that work before the error; with 0 the first one fails. The
    // largest must stay below the calls a whole record takes, or write and read would succeed.
    for (const int32_t goodCalls : {0, 3, 10, 20}) {
        SCOPED_TRACE(goodCalls);
        // -7 differs from the -1 of a refused record, so the result shows that the stream's own
        // code is passed on.
        FailingStream out(goodCalls, -7);
        EXPECT_EQ(writeDialogRecord(out, savedDialog()), -7);
        FailingStream in(good, goodCalls, -7);
        DialogRecordFields kept;
        EXPECT_EQ(readDialogRecord(in, kept), -7);
        EXPECT_EQ(kept, DialogRecordFields{});
    }
}

// Dialogs of the keeper's package saved and restored as the saved-game loader
// restores them: without a label.
struct DialogRecordRestore : ::testing::Test {
    DialogScriptGame game;
    FakeDialogHost runtime;
    DialogLinkTable table;

    DialogRecordRestore()
    {
        game.dialogs->setDialogHost(&runtime);
        runtime.addModel(7, "keeper");
        runtime.addModel(8, "visitor");
    }
    ResourceEntry& keeper() { return *game.dialogs->findOrCreate("keeper", true); }
    std::unique_ptr<Dialog> make(const char* label) { return KvDialogData::createObject(keeper(), runtime, 1, label); }
    // Goes through Dialog::write, so comparing two of these strings compares all the live state
    // that the record holds.
    std::string saved(const Dialog& dialog)
    {
        MemoryStream out;
        const int32_t written = dialog.write(out);
        EXPECT_EQ(written, out.size());
        return contentsOf(out);
    }
};

TEST_F(DialogRecordRestore, ARestoredDialogHasItsAliasesHandlersAndStateButNoLabel)
{
    const std::unique_ptr<Dialog> dialog = make("greeting");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->addAlias("keeper", "speaker", "Visitor"));
    ASSERT_TRUE(dialog->addAlias("visitor", "guest", "auto"));
    ASSERT_TRUE(dialog->addAlias("keeper", "host", "none"));
    dialog->setHandler(DIALOG_ON_STARTED, "started");
    dialog->setHandler(DIALOG_ON_FINISHED, "finished");
    dialog->setHandler(DIALOG_ON_SUBTITLE_STARTED, "subtitle_on");
    ASSERT_TRUE(dialog->push());
    ASSERT_TRUE(dialog->play(1));
    // play(1) leaves the index at 0 and this update starts phrase 1; without it the saved dialog
    // would not be under way.
    ASSERT_TRUE(dialog->update(runtime.at(1.0), 0));
    ASSERT_EQ(dialog->phraseIndex(), 1);
    const std::string bytes = saved(*dialog);

    const std::unique_ptr<Dialog> restored = make(nullptr);
    ASSERT_NE(restored, nullptr);
    MemoryStream in = memoryStreamOf(bytes);
    EXPECT_EQ(restored->read(in), static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(restored->aliases().records(), dialog->aliases().records());
    ASSERT_EQ(restored->aliases().records().size(), 3u);
    // The aliases are kept by name (guest, host, speaker), so the speaker, added first, comes
    // last. Its look target was given as "Visitor" and is held in lower case.
    EXPECT_EQ(restored->aliases().records()[2].lookTarget, "visitor");
    for (int32_t which = 0; which < DIALOG_HANDLER_COUNT; ++which)
        EXPECT_EQ(restored->handler(which), dialog->handler(which)) << which;
    EXPECT_EQ(restored->phraseIndex(), 1);
    EXPECT_EQ(restored->flags(), dialog->flags());
    EXPECT_EQ(restored->name(), "");
    EXPECT_EQ(saved(*restored), bytes);
    ASSERT_TRUE(dialog->pop());
}

TEST_F(DialogRecordRestore, ADialogSavedWhilePlayingFinishesAtItsFirstUpdateWithoutAName)
{
    const std::unique_ptr<Dialog> dialog = make("greeting");
    ASSERT_NE(dialog, nullptr);
    dialog->setHandler(DIALOG_ON_FINISHED, "finished");
    ASSERT_TRUE(dialog->play(1));
    ASSERT_TRUE(dialog->update(runtime.at(1.0), 0));
    const std::unique_ptr<Dialog> restored = make(nullptr);
    MemoryStream in = memoryStreamOf(saved(*dialog));
    ASSERT_GT(restored->read(in), 0);
    EXPECT_TRUE(restored->isPlaying());

    // Both dialogs share this host and log, so what the first one left is cleared before the
    // restored one is stepped.
    runtime.events.clear();
    game.log->clear();
    EXPECT_FALSE(restored->update(runtime.at(2.0), 0));
    const std::vector<std::string> texts = loggedTexts(game.log.get());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Can't play dialog [] label : Label not found"), texts.end());
    EXPECT_EQ(runtime.events, (std::vector<std::string>{"Dialog.onFinished: finished('');"}));
    EXPECT_EQ(restored->phraseIndex(), Dialog::PHRASE_FINISHED);
}

TEST_F(DialogRecordRestore, ARestoredPushedFlagRefusesPushAndCountsAsPopped)
{
    const std::unique_ptr<Dialog> dialog = make("greeting");
    ASSERT_TRUE(dialog->push());
    const std::string bytes = saved(*dialog);
    // Popped only after saving, so the bytes still carry the pushed flag.
    ASSERT_TRUE(dialog->pop());

    const std::unique_ptr<Dialog> restored = make(nullptr);
    MemoryStream in = memoryStreamOf(bytes);
    ASSERT_GT(restored->read(in), 0);
    EXPECT_TRUE(restored->pushed());
    game.log->clear();
    EXPECT_FALSE(restored->push());
    EXPECT_EQ(game.log->lastText(), "Can't push dialog [] twice");
    // Only the flag was restored; the entry never listed this dialog. pop logs that, but still
    // clears the flag and returns true, so a restored dialog does not stay marked as pushed.
    EXPECT_TRUE(restored->pop());
    EXPECT_FALSE(restored->pushed());
    EXPECT_EQ(game.log->lastText(), "Can't delete dialog [] from dialog data references list [keeper]");
}

TEST_F(DialogRecordRestore, ARefusedRecordLeavesTheDialogAsItWas)
{
    const std::unique_ptr<Dialog> dialog = make("greeting");
    ASSERT_TRUE(dialog->addAlias("keeper", "speaker", "visitor"));
    dialog->setHandler(DIALOG_ON_STARTED, "started");
    const std::string before = saved(*dialog);
    std::string bad = recordBytes(savedDialog());
    const int32_t hostile = -3;
    // The phrase index and flags lie before the count and are sound, so a reader that stored
    // values as it went would have changed them by the time it met -3.
    std::memcpy(bad.data() + 8, &hostile, 4); // the alias count
    MemoryStream in = memoryStreamOf(bad);
    EXPECT_EQ(dialog->read(in), -1);
    EXPECT_EQ(saved(*dialog), before);
    EXPECT_EQ(dialog->phraseIndex(), Dialog::PHRASE_NEVER_PLAYED);
}

} // namespace
} // namespace kv::test
