// Object records: made on first use with the defaults, and applied to the
// action items of the model they name.
#include "story/QuestLogicTestHost.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kv::test {
namespace quest_states_test {

// Drives the quest runtime against fake models and checks how object records and the models' items
// move together. Looking a record up makes it if it is missing, and a record's action is applied
// to its model: a negative one switches items off, zero or more switches them on. Text before a
// colon names the model, text after it one item. Each test builds its own fixture and reads the
// items back as strings such as "a- b- handle+".
struct StatesFixture : QuestLogicFixture {
    StatesFixture()
    {
        host.models.emplace("door", FakeActionItems({"a", "b", "handle"}));
        host.models.emplace("lamp", FakeActionItems({"switch"}));
        host.models.emplace(":odd", FakeActionItems({"x"}));
    }
    std::string door() const { return host.models.at("door").shown(); }
    std::string lamp() const { return host.models.at("lamp").shown(); }
};

TEST(QuestObjectStates, TheFirstLookUpMakesTheDefaultsAndSwitchesTheModelOff)
{
    StatesFixture f;
    EXPECT_FALSE(f.logic.defined("q", "door"));
    // This lookup makes the record. Its default action is -1, and applying that switches every
    // item of door off; lamp, which has no record, stays on.
    EXPECT_EQ(f.logic.objectState("q", "door").state, 0);
    const QuestObjectState& made = f.logic.objectState("q", "door");
    EXPECT_STREQ(made.mode, "");
    EXPECT_EQ(made.tag, 0);
    EXPECT_EQ(made.action, -1);
    EXPECT_EQ(made.number[0], 0.0f);
    EXPECT_TRUE(f.logic.defined("q", "door"));
    EXPECT_EQ(f.door(), "a- b- handle-");
    EXPECT_EQ(f.lamp(), "switch+");
}

struct ApplyRow {
    const char* what;
    const char* object;
    int32_t action;
    const char* door; // door's items afterwards, all off before
};

// The part after the colon narrows the switch only when the model has an item of that name. With
// items a, b and handle, "door:handle" turns on one, while "door:knob" and "door:" match none and
// turn on all three. Actions 0 and 2 both switch on.
TEST(QuestObjectStates, SettingTheActionSwitchesTheNamedItems)
{
    const ApplyRow rows[] = {
        {"an item named after the colon", "door:handle", 0, "a- b- handle+"},
        {"an unknown item stands for every item", "door:knob", 0, "a+ b+ handle+"},
        {"an empty item stands for every item", "door:", 0, "a+ b+ handle+"},
        {"a negative action switches off", "door:b", -5, "a- b- handle-"},
        {"the model alone", "door", 2, "a+ b+ handle+"},
        {"script keys touch no model", "action.door", 0, "a- b- handle-"},
        {"another model", "lamp", 0, "a- b- handle-"},
    };
    for (const ApplyRow& row : rows) {
        SCOPED_TRACE(row.what);
        StatesFixture f;
        f.host.models.at("door").setAll(false);
        f.logic.setAction("q", row.object, row.action);
        EXPECT_EQ(f.door(), row.door);
        EXPECT_EQ(f.logic.objectState("q", row.object).action, row.action);
    }
}

TEST(QuestObjectStates, ADoorHandleRecordWithActionZeroSwitchesOnOnlyTheHandle)
{
    StatesFixture f;
    f.logic.setAction("q", "door", -1);
    EXPECT_EQ(f.door(), "a- b- handle-");
    f.logic.setAction("q", "door:handle", 0);
    EXPECT_EQ(f.door(), "a- b- handle+");
    // Other fields never touch the world.
    f.host.models.at("door").setAll(false);
    // The record still holds action 0 while the model has just been switched off by hand, so a
    // setter that applied the record again would show up as "handle+".
    f.logic.setState("q", "door:handle", 4);
    f.logic.setTag("q", "door:handle", 4);
    f.logic.setMode("q", "door:handle", "ajar");
    f.logic.setNumber("q", "door:handle", 2, 1.5f);
    EXPECT_EQ(f.door(), "a- b- handle-");
    EXPECT_EQ(f.logic.getNumber("q", "door:handle", 2), 1.5f);
}

TEST(QuestObjectStates, AColonInTheFirstPlaceDoesNotSplit)
{
    StatesFixture f;
    f.logic.setAction("q", ":odd", 0);
    f.host.models.at(":odd").setAll(false);
    // The model was switched off by hand after the first action, so the plus must come from this
    // call. The whole of ":odd" is taken as the model's name.
    f.logic.setAction("q", ":odd", 1);
    EXPECT_EQ(f.host.models.at(":odd").shown(), "x+");
}

TEST(QuestObjectStates, PlacingAModelAppliesItsRecordAndThoseOfItsItems)
{
    StatesFixture f;
    f.logic.current().name.assign("q");
    // Made while the door is not in the scene: the records are not applied.
    f.host.models.erase("door");
    f.logic.setAction("q", "door:a", 0);
    f.logic.setAction("q", "door:b", 0);
    // "doorway" begins with "door" and sorts right after "door:b", so it checks that a shared
    // beginning without the colon does not make a record one of door's items.
    f.logic.setAction("q", "doorway", 0);
    f.logic.setAction("q", "zz", 0);
    f.host.models.emplace("door", FakeActionItems({"a", "b", "handle"}));
    f.host.models.at("door").setAll(false);
    f.logic.applyToObject("door");
    EXPECT_EQ(f.door(), "a+ b+ handle-");
    // The model's own record is applied first, its items' after.
    f.logic.setAction("q", "door", -1);
    // With everything on, applying door's -1 first clears all three items, and the 0 of a and b
    // then restores those two. The other order would end with "a- b- handle-".
    f.host.models.at("door").setAll(true);
    f.logic.applyToObject("door");
    EXPECT_EQ(f.door(), "a+ b+ handle-");
}

TEST(QuestObjectStates, BeginAppliesEveryRecordOfTheSelectedQuest)
{
    StatesFixture f;
    f.logic.setAction("other", "door:handle", 0);
    f.logic.setAction("other", "lamp", -1);
    // Setting the actions has already switched the items. Both models are now put into a state the
    // records disagree with, so the result shows what begin does, and it applies the records even
    // though it returns false here.
    f.host.models.at("door").setAll(false);
    f.host.models.at("lamp").setAll(true);
    EXPECT_FALSE(f.logic.begin("other"));
    EXPECT_EQ(f.door(), "a- b- handle+");
    EXPECT_EQ(f.lamp(), "switch-");
}

TEST(QuestObjectStates, NumberIndicesOutsideTheThreeAreRefused)
{
    struct Row {
        int32_t index;
        bool set;
        const char* message;
    } const rows[] = {
        {3, true, "Can't set quest number: Invalid number index [3] for quest [q] object [door]"},
        {-1, true, "Can't set quest number: Invalid number index [-1] for quest [q] object [door]"},
        {3, false, "Can't get quest number: Invalid number index [3] for quest [q] object [door]"},
        {-1, false, "Can't get quest number: Invalid number index [-1] for quest [q] object [door]"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        StatesFixture f;
        const int32_t first = f.mark();
        if (row.set)
            f.logic.setNumber("q", "door", row.index, 7.0f);
        else
            EXPECT_EQ(f.logic.getNumber("q", "door", row.index), 0.0f);
        const auto texts = f.logSince(first);
        EXPECT_NE(std::find(texts.begin(), texts.end(), row.message), texts.end());
        // A refused index must not make the record either: the door keeps its items on because no
        // default action was applied.
        EXPECT_FALSE(f.logic.defined("q", "door"));
        EXPECT_EQ(f.door(), "a+ b+ handle+");
    }
}

TEST(QuestObjectStates, DefinedMakesNeitherRecordNorTable)
{
    StatesFixture f;
    EXPECT_FALSE(f.logic.defined("q", "door"));
    EXPECT_FALSE(f.logic.defined("", ""));
    EXPECT_EQ(f.logic.objectStates().findTable("q"), nullptr);
    EXPECT_TRUE(f.logic.objectStates().tables().entries().empty());
}

TEST(QuestObjectStates, RecordsAndTablesStaySortedByName)
{
    StatesFixture f;
    for (const char* object : {"m", "B", "a", "b", "door:a", "door"})
        (void)f.logic.objectState("q2", object);
    (void)f.logic.objectState("q1", "x");
    const auto& tables = f.logic.objectStates().tables().entries();
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_STREQ(tables[0].name, "q1");
    std::vector<std::string> objects;
    for (const QuestObjectState& state : tables[1].list)
        objects.push_back(state.object);
    // Names compare byte by byte, so the capital B comes before a, and "door" before "door:a",
    // which puts a model's record ahead of its items'.
    EXPECT_EQ(objects, (std::vector<std::string>{"B", "a", "b", "door", "door:a", "m"}));
}

TEST(QuestObjectStates, ANewGameResetsAppliesThenEmptiesTheRuntime)
{
    StatesFixture f;
    f.logic.setFlags(QuestLogic::FLAG_DEBUG | QuestLogic::FLAG_GLOBAL);
    f.logic.current().name.assign("q");
    QuestEvent start;
    start.name.assign("start");
    f.logic.current().events.push_back(start);
    f.logic.setAction("q", "door", 0);
    f.logic.setState("q", "door", 5);
    f.logic.setTag("q", "lamp", 2);
    f.logic.stack().push("a", "x", "y", 0);
    ASSERT_TRUE(f.logic.stack().popFunction("saved"));
    f.logic.stack().push("b", "x", "y", 0);
    f.logic.stack().current().call.args[0] = "arg";
    ASSERT_TRUE(f.logic.stack().addTarget("tape"));
    f.logic.stack().setPending(4);
    f.logic.stack().setFlags(QuestLogicStack::FLAG_POPPING);
    f.host.models.at("door").setAll(true);

    // Reset must come before clear: it puts the action back to -1 and applies it, which turns the
    // door off. Clear leaves no records, so a reset after it would have nothing to apply.
    f.logic.resetAllObjectStates();
    EXPECT_EQ(f.door(), "a- b- handle-");
    EXPECT_EQ(f.logic.objectState("q", "door").state, 0);
    EXPECT_EQ(f.logic.objectState("q", "door").action, -1);
    EXPECT_EQ(f.logic.objectState("q", "lamp").tag, 0);

    f.logic.clear();
    EXPECT_TRUE(f.logic.objectStates().tables().entries().empty());
    EXPECT_TRUE(f.logic.current().events.empty());
    EXPECT_TRUE(f.logic.stack().empty());
    EXPECT_TRUE(f.logic.stack().backups().empty());
    EXPECT_EQ(f.logic.stack().current().call.args[0], "");
    // Clear leaves the quest's name, the runtime's flags and the stack's requests, flags and
    // targets alone, so a caller that wants other values has to set them itself.
    EXPECT_STREQ(f.logic.name(), "q");
    EXPECT_EQ(f.logic.flags(), QuestLogic::FLAG_DEBUG | QuestLogic::FLAG_GLOBAL);
    EXPECT_EQ(f.logic.stack().pending(), 4);
    EXPECT_EQ(f.logic.stack().flags(), QuestLogicStack::FLAG_POPPING);
    EXPECT_EQ(f.logic.stack().targets().size(), 1u);
}

TEST(QuestObjectStates, ObjectActionsMakeTheRecordsOfTheirObjects)
{
    StatesFixture f;
    f.logic.current().name.assign("q");
    f.logic.current().objectActions.push_back(
        logicGroup({"door", "lamp"}, {logicAction("look", {logicCase("c", {{}}, {"cmd"})})}));
    // Recalling makes a record for both objects of the group, and door's default action of -1
    // switches its items off on the way.
    EXPECT_TRUE(f.logic.recall("look"));
    EXPECT_TRUE(f.logic.defined("q", "door"));
    EXPECT_TRUE(f.logic.defined("q", "lamp"));
    EXPECT_EQ(f.door(), "a- b- handle-");
    EXPECT_EQ(&f.logic.currentObjectState("door"), &f.logic.objectState("q", "door"));
}

} // namespace quest_states_test
} // namespace kv::test
