// The .quest reader: what the text form compiles to reads back whole and
// prints back to the same file, and every damaged count or length is refused
// before anything is kept.
#include "QuestDataFiles.h"
#include "core/log/Logger.h"
#include "story/KvQuestData.h"
#include "support/FailingStream.h"

#include <gtest/gtest.h>

#include <limits>

namespace kv::test {
namespace {

// The sample holds the odd shapes as well as the usual ones: an event without calls, a rule line
// without tests, a case with neither rules nor commands, a group without actions, and a name that
// ends in a space and so needs its quotes. Because this is a raw string, the backslashes in the
// speak command reach the quest compiler as written, and it is the compiler that turns them into
// characters. The action open=locked stands before close on purpose, so that sorting changes their
// order.
constexpr const char* LIGHTHOUSE = R"(# a quest with everything a quest holds
quest lighthouse
  event start
    command var_set "visited" "1"
    command call
    command speak "keeper" "say \"hello\"\n" "third"
  event empty
  objects door door:handle
    action open=locked
      case locked
        rule state_test "0"; mode_test "locked"
        rule
        command sound_play "click"
      case never
    action close
      case shut
        rule
  objects "bell tower"
quest "shared "
)";

// Hands back the quests, or null when the file is refused, with the reader's own return value in
// result. The stream is local, so the tests look at the quests after it is gone.
std::unique_ptr<KvQuestData> readQuests(const std::string& bytes, int32_t& result)
{
    MemoryStream stream = memoryStreamOf(bytes);
    std::unique_ptr<KvQuestData> data;
    result = KvQuestData::create(stream, data);
    return data;
}

TEST(QuestDataReaderTest, TheTextFormReadsBackWholeInItsStoredOrder)
{
    ScopedLogger log;
    const std::string bytes = compiledQuests(LIGHTHOUSE);
    int32_t result = 0;
    const auto data = readQuests(bytes, result);
    ASSERT_NE(data, nullptr);
    // On success the reader returns the number of bytes it took. Comparing that with the file size
    // shows that nothing is left over at the end.
    EXPECT_EQ(result, static_cast<int32_t>(bytes.size()));
    ASSERT_EQ(data->quests.size(), 2u);

    const QuestDefinition& quest = data->quests[0];
    EXPECT_EQ(quest.name, "lighthouse");
    ASSERT_EQ(quest.events.size(), 2u);
    EXPECT_EQ(quest.events[0].name, "start");
    ASSERT_EQ(quest.events[0].calls.size(), 3u);
    const QuestCall& speak = quest.events[0].calls[2];
    EXPECT_EQ(speak.name, "speak");
    EXPECT_STREQ(speak.arg(0), "keeper");
    // The expected text has real quotes and a real newline, so this checks that the escapes were
    // resolved when the text was compiled.
    EXPECT_STREQ(speak.arg(1), "say \"hello\"\n");
    EXPECT_STREQ(speak.arg(2), "third");
    EXPECT_STREQ(quest.events[0].calls[1].arg(0), "") << "an absent argument reads as the empty text";
    EXPECT_TRUE(quest.events[1].calls.empty());

    ASSERT_EQ(quest.objectActions.size(), 2u);
    const QuestObjectAction& door = quest.objectActions[0];
    ASSERT_EQ(door.objects.size(), 2u);
    EXPECT_EQ(door.objects[0], "door");
    EXPECT_EQ(door.objects[1], "door:handle");
    ASSERT_EQ(door.actions.size(), 2u);
    // The source lists open=locked first, yet close sorts before it and takes index 0.
    EXPECT_EQ(door.actions[0].name, "close") << "actions are stored sorted";
    const QuestAction& open = door.actions[1];
    EXPECT_EQ(open.name, "open=locked");
    ASSERT_EQ(open.cases.size(), 2u);
    const QuestCase& locked = open.cases[0];
    // The bare rule line must survive as a line with no tests. It cannot be dropped as empty,
    // since a case with one empty line applies while a case without lines does not.
    ASSERT_EQ(locked.rules.size(), 2u);
    ASSERT_EQ(locked.rules[0].tests.size(), 2u);
    EXPECT_EQ(locked.rules[0].tests[1].name, "mode_test");
    EXPECT_STREQ(locked.rules[0].tests[1].arg(0), "locked");
    EXPECT_TRUE(locked.rules[1].tests.empty());
    ASSERT_EQ(locked.commands.size(), 1u);
    EXPECT_TRUE(open.cases[1].rules.empty());
    EXPECT_TRUE(open.cases[1].commands.empty());
    // Both finders give the index within this group, or -1 for no match.
    EXPECT_EQ(door.findObject("door:handle"), 1);
    EXPECT_EQ(door.findObject("door:knob"), -1);
    EXPECT_EQ(door.findAction("open=locked"), 1);
    // Only the whole name matches: the stored open=locked is not found by its first part.
    EXPECT_EQ(door.findAction("open"), -1);
    EXPECT_EQ(quest.objectActions[1].objects[0], "bell tower");
    EXPECT_TRUE(quest.objectActions[1].actions.empty());

    EXPECT_EQ(data->quests[1].name, "shared ");
    // A clean read logs nothing, so a record in the log can be taken as the sign of a refusal.
    EXPECT_EQ(log->recordCount(), 0);

    // Printed and compiled again, the quests make the same file.
    EXPECT_EQ(compiledQuests(tools::printQuestSource(*data)), bytes);
}

TEST(QuestDataReaderTest, ZeroQuestsAndNamesAtTheirLimitsAreValid)
{
    ScopedLogger log;
    int32_t result = 0;
    // A file of no quests is just its four-byte count, which is why the result is 4 and not 0.
    const auto none = readQuests(int32Bytes(0), result);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(result, 4);
    EXPECT_TRUE(none->quests.empty());

    tools::QuestFileFields file;
    tools::QuestFields& quest = file.quests.emplace_back();
    // The longest names that are accepted: 127 characters for quests and objects, 63 for events
    // and calls. The table of damaged files below tries one more of each, 128 and 64, and expects
    // a refusal.
    quest.name = std::string(127, 'q');
    quest.events.push_back({std::string(63, 'e'), std::nullopt, {questCall(std::string(63, 'c'), "", "b")}, {}});
    quest.groups.push_back({{std::string(127, 'o')}, {}, {}, {}});
    const auto full = readQuests(questFileBytes(file), result);
    ASSERT_NE(full, nullptr) << log->lastText();
    EXPECT_EQ(full->quests[0].name.view().size(), 127u);
    EXPECT_EQ(full->quests[0].events[0].calls[0].name.view().size(), 63u);
    // An empty argument ahead of a filled one keeps its place, so the b stays second and does not
    // slide into the first slot.
    EXPECT_STREQ(full->quests[0].events[0].calls[0].arg(0), "");
    EXPECT_STREQ(full->quests[0].events[0].calls[0].arg(1), "b");
    EXPECT_EQ(full->quests[0].objectActions[0].objects[0].view().size(), 127u);
}

// One sound quest file, damaged one field at a time.
tools::QuestFileFields soundFile()
{
    tools::QuestFileFields file;
    tools::QuestFields& quest = file.quests.emplace_back();
    quest.name = "lighthouse";
    quest.events.push_back({"start", std::nullopt, {questCall("call")}, {}});
    // With this case the file has one element at every level, from quest down to test and command.
    // The damage table relies on that, as its rows index element 0 without checking; removing a
    // level here would break them.
    tools::QuestCaseFields shut {"shut", std::nullopt, {{{questCall("state_test", "0")}, {}}}, {}, {questCall("hide")}, {}};
    quest.groups.push_back({{"door"}, {}, {{"close", std::nullopt, {shut}, {}}}, {}});
    return file;
}

TEST(QuestDataReaderTest, DamagedCountsAndLengthsRefuseTheFile)
{
    using Damage = void (*)(tools::QuestFileFields&);
    // Each row changes one thing: a count or length that no longer agrees with the elements
    // stored, or a name one character over its limit. The counts are set apart from the vectors,
    // so questCount can say 2 while one quest is written. The lambdas capture nothing, which lets
    // them convert to the plain function pointer.
    const struct {
        const char* what;
        Damage damage;
    } cases[] = {
        {"negative quest count", [](tools::QuestFileFields& f) { f.questCount = -1; }},
        {"quest count past the end", [](tools::QuestFileFields& f) { f.questCount = 2; }},
        {"huge quest count", [](tools::QuestFileFields& f) { f.questCount = std::numeric_limits<int32_t>::max(); }},
        {"quest name of 128", [](tools::QuestFileFields& f) { f.quests[0].name = std::string(128, 'q'); }},
        {"quest name longer than stored", [](tools::QuestFileFields& f) { f.quests[0].nameLength = 40; }},
        {"negative event count", [](tools::QuestFileFields& f) { f.quests[0].eventCount = -5; }},
        {"event name of 64", [](tools::QuestFileFields& f) { f.quests[0].events[0].name = std::string(64, 'e'); }},
        {"negative call count", [](tools::QuestFileFields& f) { f.quests[0].events[0].callCount = -1; }},
        {"call count past the end", [](tools::QuestFileFields& f) { f.quests[0].events[0].callCount = 1000; }},
        {"call name of 64", [](tools::QuestFileFields& f) { f.quests[0].events[0].calls[0].name = std::string(64, 'c'); }},
        {"call name of 255", [](tools::QuestFileFields& f) { f.quests[0].events[0].calls[0].nameLength = 255; }},
        {"negative group count", [](tools::QuestFileFields& f) { f.quests[0].groupCount = -1; }},
        {"object count past the end", [](tools::QuestFileFields& f) { f.quests[0].groups[0].objectCount = 2; }},
        {"object without terminator",
         [](tools::QuestFileFields& f) { f.quests[0].groups[0].objects[0] = std::string(128, 'o'); }},
        {"negative action count", [](tools::QuestFileFields& f) { f.quests[0].groups[0].actionCount = -1; }},
        {"action name of 64",
         [](tools::QuestFileFields& f) { f.quests[0].groups[0].actions[0].name = std::string(64, 'a'); }},
        {"negative case count", [](tools::QuestFileFields& f) { f.quests[0].groups[0].actions[0].caseCount = -1; }},
        {"case name of 64",
         [](tools::QuestFileFields& f) { f.quests[0].groups[0].actions[0].cases[0].name = std::string(64, 'k'); }},
        {"rule line count past the end",
         [](tools::QuestFileFields& f) { f.quests[0].groups[0].actions[0].cases[0].ruleCount = 100; }},
        {"negative test count",
         [](tools::QuestFileFields& f) { f.quests[0].groups[0].actions[0].cases[0].rules[0].testCount = -2; }},
        {"negative command count",
         [](tools::QuestFileFields& f) { f.quests[0].groups[0].actions[0].cases[0].commandCount = -1; }},
    };
    ScopedLogger log;
    int32_t result = 0;
    const std::string sound = questFileBytes(soundFile());
    // The undamaged file has to read first, otherwise the refusals below would prove nothing about
    // the damage.
    ASSERT_NE(readQuests(sound, result), nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each row keeps one row's damage out of the next.
        tools::QuestFileFields file = soundFile();
        c.damage(file);
        // Cleared here so that the count checked below belongs to this row alone.
        log->clear();
        EXPECT_EQ(readQuests(questFileBytes(file), result), nullptr);
        EXPECT_EQ(result, -1);
        EXPECT_GE(log->recordCount(), 1) << "a refusal says why";
    }
    // Cut anywhere, the file is refused.
    for (size_t size = 0; size < sound.size(); ++size) {
        SCOPED_TRACE(size);
        // The sizes run from 0, an empty file, to one byte short of the whole. Only a negative
        // result is asked for here, where the rows above expect exactly -1.
        EXPECT_EQ(readQuests(sound.substr(0, size), result), nullptr);
        EXPECT_LT(result, 0);
    }
}

TEST(QuestDataReaderTest, AFailedReadKeepsWhatTheObjectHeld)
{
    ScopedLogger log;
    KvQuestData data;
    MemoryStream good = memoryStreamOf(questFileBytes(soundFile()));
    ASSERT_GT(data.read(good), 0);
    tools::QuestFileFields damaged = soundFile();
    // The bad count lies deep inside the only quest, so a reader that filled the object as it went
    // would leave it half replaced.
    damaged.quests[0].groups[0].actions[0].caseCount = -1;
    MemoryStream bad = memoryStreamOf(questFileBytes(damaged));
    EXPECT_EQ(data.read(bad), -1);
    ASSERT_EQ(data.quests.size(), 1u);
    EXPECT_EQ(data.quests[0].objectActions[0].actions[0].cases.size(), 1u);
}

TEST(QuestDataReaderTest, TheCallEncodingIsSharedByReadAndWrite)
{
    ScopedLogger log;
    QuestCall call;
    call.name.assign("var_set");
    // One short, one empty and one long argument. A length of 300 does not fit in a single byte,
    // so it exercises both bytes of the length.
    call.args = {"a", "", std::string(300, 'x')};
    MemoryStream stream;
    // One length byte and 7 characters for the name, then two length bytes before each argument: 8
    // + 3 + 2 + 302 = 315 bytes. The empty argument still costs its two bytes.
    ASSERT_EQ(writeQuestCall(stream, call), 1 + 7 + 2 + 1 + 2 + 2 + 300);
    const std::string bytes = contentsOf(stream);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x07var_set", 8));
    // The length is stored low byte first. The literal is split before the a because a is a hex
    // digit and would be read as part of the escape, and the size 3 is passed because the text
    // contains a NUL.
    EXPECT_EQ(bytes.substr(8, 3), std::string("\x01\x00" "a", 3));

    MemoryStream in = memoryStreamOf(bytes);
    QuestCall read;
    ASSERT_EQ(readQuestCall(in, read), static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(read.name, "var_set");
    EXPECT_EQ(read.args, call.args);

    // A stored argument with a NUL in it reads up to the NUL, as a
    // terminated copy would.
    MemoryStream nul = memoryStreamOf(std::string("\x01q\x03\x00" "a\0b" "\x00\x00\x00\x00", 11));
    // All 11 bytes are consumed: 2 for the name, 2 + 3 for the first argument and 2 for each empty
    // one. The b after the NUL is read from the stream but not kept, so whatever follows still
    // starts at the right place.
    ASSERT_EQ(readQuestCall(nul, read), 11);
    EXPECT_EQ(read.args[0], "a");
}

} // namespace
} // namespace kv::test
