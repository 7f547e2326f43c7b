// The quest runtime's saved record: its size, a round trip of everything it
// holds, damaged records refused with the runtime left as it was, a save or a
// load from inside a running command, and a quest name no resource holds.
#include "QuestRecordFixture.h"

#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"
#include "story/QuestLogic.h"
#include "support/LoggedTexts.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace kv::test {
namespace {

// Builds quest runtimes by hand, writes them to memory and reads the bytes back, whole, patched or
// cut short. The bytes also serve as the measure: a refused read is checked by writing the reader
// again and comparing the two records. The result of read tells three outcomes apart: the record's
// size when all is restored, 1 when the quest cannot be found but the rest is taken, and a
// negative number when the record is refused and the runtime keeps its state. Script calls go to a
// host that passes them to the test's lambdas.
QuestFunctionEntry savedEntry(int32_t chain, const char* name, const char* object, const char* origin,
                           std::array<std::string, 3> args = {})
{
    QuestFunctionEntry entry;
    entry.chain = chain;
    entry.call.name.assign(name);
    entry.call.args = std::move(args);
    entry.object.assign(object);
    entry.origin.assign(origin);
    return entry;
}

// A failed write is an EXPECT because gtest's ASSERT cannot be used in a function that returns a
// value.
std::string savedRecordOf(const QuestLogic& logic)
{
    MemoryStream out;
    EXPECT_GE(logic.write(out), 0);
    return contentsOf(out);
}

bool hasText(const std::vector<std::string>& texts, const std::string& wanted)
{
    return std::find(texts.begin(), texts.end(), wanted) != texts.end();
}

struct QuestRecordTest : ::testing::Test {
    ScopedLogger log;
    QuestRecordData data{{{"lighthouse", RECORD_TEST_QUESTS}}};
    SaveTestQuestHost host;

    // The logic gets plain pointers and owns neither object. The tests keep their logics as
    // locals, which end before the fixture's members do.
    void attach(QuestLogic& logic)
    {
        logic.setData(data.quests.get());
        logic.setHost(&host);
    }

    // The small runtime whose record the damaged cases patch: quest
    // "lighthouse", one entry, one backup of one entry, an empty current
    // entry, one table of one record.
    void fillSmall(QuestLogic& logic)
    {
        attach(logic);
        ASSERT_TRUE(logic.begin("lighthouse"));
        logic.setFlags(QuestLogic::FLAG_DEBUG | QuestLogic::FLAG_GLOBAL);
        // Chain 0 marks the last entry of a group. popFunction takes entries from the top down to
        // that one, here the second alone, and leaves the entry with chain 2 on the stack.
        logic.stack().pushEntry(savedEntry(2, "anim", "door", "start"));
        logic.stack().pushEntry(savedEntry(0, "anim", "door", "start"));
        ASSERT_TRUE(logic.stack().popFunction("saved"));
        logic.stack().setPending(3);
        logic.setMode("lighthouse", "door", "locked");
        logic.setState("lighthouse", "door", 1);
    }
};

TEST_F(QuestRecordTest, AnEmptyRuntimeWritesThirtyEightBytesAndReadsBackWithoutAnyQuest)
{
    QuestLogic empty;
    const std::string record = savedRecordOf(empty);
    // The 38 bytes are flags 4, name length 1, requests 4, stack flags 4, entry count 4, backup
    // count 4, the empty current entry 13 and table count 4. The 13 are chain 4, three one-byte
    // lengths and three arguments with two-byte lengths.
    EXPECT_EQ(record.size(), 38u);

    QuestRecordData none;
    QuestLogic reader;
    reader.setData(none.quests.get());
    log->clear();
    MemoryStream in = memoryStreamOf(record);
    EXPECT_EQ(reader.read(in), 1) << "the game still loads";
    const auto texts = loggedTexts(log.get());
    EXPECT_TRUE(hasText(texts, "Can't create quest context with name []: NOT found"));
    EXPECT_TRUE(hasText(texts, "Can't restore quest []: NOT FOUND"));
}

TEST_F(QuestRecordTest, ARoundTripRestoresEverythingButTheTargetsAndAppliesNothing)
{
    QuestLogic saved;
    attach(saved);
    ASSERT_TRUE(saved.begin("lighthouse"));
    saved.setFlags(QuestLogic::FLAG_DEBUG | QuestLogic::FLAG_DEBUG_TRACE_RUN | QuestLogic::FLAG_GLOBAL);
    // Two groups set aside, one left on the stack, a current entry with all
    // three arguments.
    saved.stack().pushEntry(savedEntry(0, "walk", "keeper", "open=locked", {"quay", "", "fast"}));
    saved.stack().pushEntry(savedEntry(0, "look", "keeper", "start", {"sea"}));
    saved.stack().pushEntry(savedEntry(1, "speak", "", "start", {"keeper", "hello"}));
    // Takes speak (chain 1) and look (chain 0) and stops before walk. The backup lists them from
    // the top down, so speak comes first when it is checked below.
    ASSERT_TRUE(saved.stack().popFunction("zeta"));
    saved.stack().pushEntry(savedEntry(0, "hide", "lantern", "greet"));
    ASSERT_TRUE(saved.stack().popFunction("alpha"));
    saved.stack().pushEntry(savedEntry(5, "sound_play", "door", "open", {"click01", "", ""}));
    saved.stack().current() = savedEntry(4, "rattle", "door", "open=locked", {"a", "b", "c"});
    saved.stack().setPending(2);
    ASSERT_TRUE(saved.stack().addTarget("recorded"));
    saved.setMode("lighthouse", "door", "locked");
    saved.setTag("lighthouse", "door", 7);
    saved.setNumber("lighthouse", "door:handle", 2, 1.5f);
    saved.setState("harbour", "boat", -3);
    const std::string record = savedRecordOf(saved);

    QuestLogic restored;
    attach(restored);
    // Making the records above has already applied their default action to the door, so the count
    // is compared with this value and not with zero.
    const int32_t switchesBefore = host.door.switches;
    MemoryStream in = memoryStreamOf(record);
    EXPECT_EQ(restored.read(in), static_cast<int32_t>(record.size()));
    EXPECT_EQ(host.door.switches, switchesBefore) << "records are applied when models are placed, not on reading";

    EXPECT_EQ(savedRecordOf(restored), record);
    EXPECT_EQ(restored.flags(), saved.flags());
    EXPECT_STREQ(restored.name(), "lighthouse");
    EXPECT_EQ(restored.current().events.size(), 1u) << "the context is built again by name";
    EXPECT_EQ(restored.stack().pending(), 2);
    ASSERT_EQ(restored.stack().entries().size(), 2u);
    const QuestFunctionEntry& bottom = restored.stack().entries()[0];
    EXPECT_EQ(bottom.chain, 0);
    EXPECT_STREQ(bottom.call.name.c_str(), "walk");
    EXPECT_EQ(bottom.call.args, (std::array<std::string, 3>{"quay", "", "fast"}));
    EXPECT_STREQ(bottom.object.c_str(), "keeper");
    EXPECT_STREQ(bottom.origin.c_str(), "open=locked");
    ASSERT_EQ(restored.stack().backups().size(), 2u);
    EXPECT_STREQ(restored.stack().backups()[0].name.c_str(), "alpha");
    EXPECT_STREQ(restored.stack().backups()[1].name.c_str(), "zeta");
    ASSERT_EQ(restored.stack().backups()[1].entries.size(), 2u);
    EXPECT_STREQ(restored.stack().backups()[1].entries[0].call.name.c_str(), "speak");
    EXPECT_STREQ(restored.stack().backups()[1].entries[1].call.arg(0), "sea");
    EXPECT_STREQ(restored.stack().current().call.name.c_str(), "rattle");
    EXPECT_STREQ(restored.stack().current().call.arg(2), "c");
    EXPECT_TRUE(restored.stack().targets().empty());
    EXPECT_TRUE(restored.defined("harbour", "boat"));
    EXPECT_EQ(restored.getNumber("lighthouse", "door:handle", 2), 1.5f);
    const QuestObjectState& door = restored.objectState("lighthouse", "door");
    EXPECT_STREQ(door.mode, "locked");
    EXPECT_EQ(door.tag, 7);
    EXPECT_EQ(door.action, -1);
}

// Where the fields of the small runtime's record lie.
constexpr int32_t QUEST_NAME_LENGTH = 4;
// Each offset follows from the fields before it. Here 4 flags, 1 length, the 10 letters of
// "lighthouse", 4 requests and 4 stack flags make 23.
constexpr int32_t ENTRY_COUNT = 23;
constexpr int32_t CALL_NAME_LENGTH = 31;
constexpr int32_t OBJECT_LENGTH = 42;
constexpr int32_t ORIGIN_LENGTH = 47;
constexpr int32_t BACKUP_COUNT = 53;
constexpr int32_t BACKUP_NAME_LENGTH = 57;
constexpr int32_t BACKUP_ENTRY_COUNT = 64;
// From 64: the count 4, an entry of 26 bytes like the one on the stack, and the current entry's
// chain 4 make 98.
constexpr int32_t CURRENT_CALL_NAME_LENGTH = 98;
constexpr int32_t TABLE_COUNT = 107;
constexpr int32_t TABLE_NAME_LENGTH = 111;
constexpr int32_t STATE_COUNT = 122;
constexpr int32_t STATE_OBJECT_LENGTH = 126;
constexpr int32_t STATE_MODE_LENGTH = 132;
// From 132: 2 length bytes, "locked" 6, and 24 for state, tag, action and the three numbers at 4
// bytes each make 164. A change to the format or to fillSmall moves these offsets.
constexpr size_t SMALL_RECORD_SIZE = 164;

struct Damage {
    const char* what;
    int32_t offset;
    int32_t value;
    int32_t width; // 1, 2 or 4 bytes
};

TEST_F(QuestRecordTest, DamagedRecordsAreRefusedAndChangeNothing)
{
    QuestLogic small;
    fillSmall(small);
    const std::string good = savedRecordOf(small);
    ASSERT_EQ(good.size(), SMALL_RECORD_SIZE);
    // These two checks catch offsets that no longer fit the format; without them a patch could hit
    // some other field and the record be refused for the wrong reason.
    ASSERT_EQ(static_cast<uint8_t>(good[QUEST_NAME_LENGTH]), 10u);
    ASSERT_EQ(good.substr(STATE_MODE_LENGTH + 2, 6), "locked");

    const Damage damages[] = {
        {"a negative entry count", ENTRY_COUNT, -1, 4},
        {"more entries than bytes left", ENTRY_COUNT, 1000, 4},
        {"a negative backup count", BACKUP_COUNT, -2, 4},
        {"more backup entries than bytes left", BACKUP_ENTRY_COUNT, 0x7fffffff, 4},
        {"a negative table count", TABLE_COUNT, -5, 4},
        {"more tables than bytes left", TABLE_COUNT, 100, 4},
        {"more records than bytes left", STATE_COUNT, 0x10000000, 4},
        {"a quest name above 127", QUEST_NAME_LENGTH, 128, 1},
        {"a call name above 63", CALL_NAME_LENGTH, 64, 1},
        {"an object above 127", OBJECT_LENGTH, 200, 1},
        {"an origin above 127", ORIGIN_LENGTH, 128, 1},
        {"a backup name above 127", BACKUP_NAME_LENGTH, 128, 2},
        {"a current call name above 63", CURRENT_CALL_NAME_LENGTH, 255, 1},
        {"a table name above 127", TABLE_NAME_LENGTH, 128, 1},
        {"a record's object above 127", STATE_OBJECT_LENGTH, 128, 2},
        {"a record's mode above 63", STATE_MODE_LENGTH, 64, 2},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        std::string bad = good;
        // Copies the low bytes of the value, as on a little-endian machine: 128 with width 1
        // becomes the single byte 0x80. The string keeps its length, so the other offsets still
        // hold.
        std::memcpy(bad.data() + damage.offset, &damage.value, static_cast<size_t>(damage.width));
        QuestLogic reader;
        fillSmall(reader);
        // The reader otherwise equals the saved runtime, whose requests are 3. With 9, a read that
        // stored fields before finding the damage further on would change the bytes written
        // afterwards.
        reader.stack().setPending(9);
        const std::string before = savedRecordOf(reader);
        log->clear();
        MemoryStream in = memoryStreamOf(bad);
        EXPECT_EQ(reader.read(in), -1);
        EXPECT_EQ(savedRecordOf(reader), before);
        EXPECT_FALSE(loggedTexts(log.get()).empty()) << "a refusal is logged";
    }
}

TEST_F(QuestRecordTest, EveryCutShortRecordIsRefused)
{
    QuestLogic small;
    fillSmall(small);
    const std::string good = savedRecordOf(small);
    QuestLogic reader;
    attach(reader);
    const std::string before = savedRecordOf(reader);
    // Lengths 0 to 163 are tried on one reader. The ASSERT ends the test at the first change,
    // since a reader already altered would make the remaining comparisons meaningless.
    for (size_t length = 0; length < good.size(); ++length) {
        MemoryStream in = memoryStreamOf(good.substr(0, length));
        EXPECT_LT(reader.read(in), 0) << length << " bytes";
        ASSERT_EQ(savedRecordOf(reader), before) << length << " bytes";
    }
}

TEST_F(QuestRecordTest, BackupsOrTablesOutOfNameOrderAreRefused)
{
    // Two backups and two tables, each pair then swapped in the record by
    // renaming the first to sort after the second.
    QuestLogic saved;
    attach(saved);
    saved.stack().pushEntry(savedEntry(0, "a", "", ""));
    ASSERT_TRUE(saved.stack().popFunction("bb"));
    // The first call took the only entry, so this one sets aside an empty group, which is also
    // kept under its name.
    ASSERT_TRUE(saved.stack().popFunction("cc"));
    saved.setState("qa", "x", 1);
    saved.setState("qb", "x", 1);
    const std::string good = savedRecordOf(saved);
    for (const auto& [from, to] : {std::pair{"bb", "dd"}, std::pair{"qa", "qc"}}) {
        std::string bad = good;
        // The new name has the same length, so only the order breaks: "dd" now stands before "cc",
        // and "qc" before "qb".
        bad.replace(bad.find(from), 2, to);
        QuestLogic reader;
        MemoryStream in = memoryStreamOf(bad);
        EXPECT_EQ(reader.read(in), -1) << from;
    }
}

TEST_F(QuestRecordTest, TheStackFlagsOfARunningPassStayAsTheyAreWhenReading)
{
    // Saved from inside a command: the record holds the executing bit.
    QuestLogic saving;
    fillSmall(saving);
    std::string savedInside;
    // onTest is unset, so no function named after a command is found and the commands arrive here
    // as "quest_cmd". The lambda runs while the pass is under way, which is what puts the
    // executing bit into the record.
    host.onRun = [&](const char* function, const char*) {
        if (std::string(function) == "quest_cmd")
            savedInside = savedRecordOf(saving);
        return true;
    };
    saving.stack().entries().clear();
    saving.stack().setPending(0);
    saving.stack().push("save", "", "", 0);
    EXPECT_TRUE(saving.run());
    // After the flags, the name's length and "lighthouse", the requests.
    constexpr size_t STACK_FLAGS = 4 + 1 + 10 + 4;
    ASSERT_GT(savedInside.size(), STACK_FLAGS + 4);
    int32_t storedFlags = 0;
    std::memcpy(&storedFlags, savedInside.data() + STACK_FLAGS, 4);
    EXPECT_EQ(storedFlags & QuestLogicStack::FLAG_EXECUTING, QuestLogicStack::FLAG_EXECUTING)
        << "the record's bytes are as they were";

    // A normal load of it: the stack runs again and pop_function works.
    QuestLogic loaded;
    attach(loaded);
    MemoryStream in = memoryStreamOf(savedInside);
    ASSERT_GT(loaded.read(in), 0);
    // The bit in the bytes describes the pass that was running while saving. Taken over here, it
    // would mark the runtime as executing with no pass left to clear it.
    EXPECT_FALSE(loaded.stack().executing());
    host.runs.clear();
    loaded.stack().push("after", "", "", 0);
    EXPECT_TRUE(loaded.run());
    EXPECT_EQ(host.runs, std::vector<std::string>{"quest_cmd"});
    loaded.stack().push("later", "", "", 0);
    EXPECT_TRUE(loaded.stack().popFunction("kept"));

    // A load from inside a command: the pass keeps its flag until it ends.
    QuestLogic running;
    fillSmall(running);
    const std::string outside = savedRecordOf(running);
    bool executingAfterLoad = false;
    bool loadedOnce = false;
    host.onRun = [&](const char*, const char*) {
        // The restored stack has an entry and requests of its own, so the guard keeps a second
        // call from loading again.
        if (loadedOnce)
            return true;
        loadedOnce = true;
        MemoryStream stored = memoryStreamOf(outside);
        EXPECT_GT(running.read(stored), 0);
        executingAfterLoad = running.stack().executing();
        return true;
    };
    running.stack().push("load", "", "", 0);
    EXPECT_TRUE(running.run());
    EXPECT_TRUE(executingAfterLoad);
    EXPECT_FALSE(running.stack().executing());
    // The load ended the pass: the loaded game's requests wait, as saved.
    EXPECT_EQ(savedRecordOf(running), outside);
}

TEST_F(QuestRecordTest, AQuestNameNoResourceHoldsStillLoads)
{
    QuestLogic saved;
    fillSmall(saved);
    const std::string record = savedRecordOf(saved);

    QuestRecordData other{{{"harbour", "quest harbour\n  event start\n    command call\n"}}};
    QuestLogic reader;
    reader.setData(other.quests.get());
    ASSERT_TRUE(reader.begin("harbour"));
    log->clear();
    MemoryStream in = memoryStreamOf(record);
    EXPECT_EQ(reader.read(in), 1);
    EXPECT_TRUE(hasText(loggedTexts(log.get()), "Can't restore quest [lighthouse]: NOT FOUND"));
    EXPECT_STREQ(reader.name(), "harbour") << "the name stays as it was before loading";
    // The harbour events are dropped although the name stays: after loading an unknown quest the
    // logic has no events, but holds the records and the stack of the saved one.
    EXPECT_TRUE(reader.current().events.empty());
    EXPECT_EQ(reader.stack().pending(), 3) << "the rest of the record is restored";
    EXPECT_EQ(reader.objectState("lighthouse", "door").state, 1);
}

} // namespace
} // namespace kv::test
