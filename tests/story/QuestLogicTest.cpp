// The quest runtime: rule lines picking a case, object actions over groups,
// events, script calls and their traces.
#include "story/QuestLogicTestHost.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kv::test {
namespace quest_logic_test {

// Compares whole texts, not parts of them, so an expected log line must match to the last tab and
// space.
bool contains(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// A name as "%30s" shows it.
std::string padded(const std::string& name)
{
    // The name may have at most 30 characters, since the subtraction is unsigned. A name of one
    // letter gets 29 spaces in front.
    return std::string(30 - name.size(), ' ') + name;
}

// One row describes the rule lines of a first case whose command is chosen. The test puts a
// default case with a single empty line behind it, so fallback is pushed whenever the first case
// does not apply.
struct RuleRow {
    const char* what;
    std::vector<std::vector<const char*>> lines; // of the first case
    std::vector<std::string> testsCalled;
    const char* pushed; // the chosen case's command
};

// Lines are alternatives, and the tests within a line must all pass. For the lines {no} and {yes,
// yes2}, the first fails at no, the second passes both of its tests, and the case is chosen after
// three script calls.
TEST(QuestRules, TheFirstPassingCaseIsPushedAndTestsStopAtTheFirstFailure)
{
    const RuleRow rows[] = {
        {"a case without lines never applies", {}, {}, "fallback"},
        {"one empty line always applies", {{}}, {}, "chosen"},
        {"a failing test ends its line", {{"no", "yes"}}, {"test quest_no"}, "fallback"},
        {"a later line may pass", {{"no"}, {"yes", "yes2"}}, {"test quest_no", "test quest_yes", "test quest_yes2"},
         "chosen"},
        {"the first passing line decides", {{"yes"}, {"no"}}, {"test quest_yes"}, "chosen"},
        {"a missing test function fails", {{"missing"}}, {"test quest_missing"}, "fallback"},
    };
    for (const RuleRow& row : rows) {
        SCOPED_TRACE(row.what);
        QuestLogicFixture f;
        f.host.define("quest_yes");
        f.host.define("quest_yes2");
        f.host.define("quest_no", false);
        f.logic.current().objectActions.push_back(logicGroup(
            {"door"}, {logicAction("open", {logicCase("first", row.lines, {"chosen"}),
                                            logicCase("default", {{}}, {"fallback"})})}));
        EXPECT_TRUE(f.logic.action("door", "open"));
        // The exact list matters: it shows that yes is not asked after no has failed, nor a second
        // line after the first has passed. It also holds no run entry, because the chosen command
        // is pushed and not executed.
        EXPECT_EQ(f.host.calls, row.testsCalled);
        EXPECT_EQ(f.stackNames(), std::vector<std::string>{row.pushed});
    }
}

TEST(QuestRules, TheModeFormOfAnActionIsLookedUpFirst)
{
    struct Row {
        const char* mode;
        const char* pushed;
        const char* origin;
    } const rows[] = {
        {"locked", "locked_cmd", "open=locked"},
        {"ajar", "plain_cmd", "open"},
        {"", "plain_cmd", "open"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        QuestLogicFixture f;
        // Modes are set by quest name and object name, so the context needs the same name that
        // setMode is given below.
        f.logic.current().name.assign("q");
        f.logic.current().objectActions.push_back(
            logicGroup({"door"}, {logicAction("open", {logicCase("plain", {{}}, {"plain_cmd"})}),
                                  logicAction("open=locked", {logicCase("locked", {{}}, {"locked_cmd"})})}));
        // Mode locked makes the lookup try open=locked, which exists. For ajar there is no
        // open=ajar, so the plain open is used, as it is for an empty mode.
        f.logic.setMode("q", "door", row.mode);
        EXPECT_TRUE(f.logic.action("door", "open"));
        ASSERT_EQ(f.stackNames(), std::vector<std::string>{row.pushed});
        // The origin records the action name that was actually found, including its mode, and not
        // the name the caller asked for.
        EXPECT_STREQ(f.logic.stack().entries().back().origin.c_str(), row.origin);
        EXPECT_STREQ(f.logic.stack().entries().back().object.c_str(), "door");
    }
}

TEST(QuestRules, TheRunningContextShowsTheLastTestAfterwards)
{
    QuestLogicFixture f;
    f.host.define("quest_first");
    f.host.define("quest_second", false);
    // The rule line is added by hand below because logicCase builds tests from names alone, and
    // this check needs their arguments.
    QuestCase checked = logicCase("checked", {}, {"cmd"});
    QuestRuleLine line;
    // The second test fails, so the third is not reached and second remains the last call the
    // context saw.
    line.tests = {logicCall("first", "a"), logicCall("second", "x", "y", "z"), logicCall("never")};
    checked.rules.push_back(line);
    f.logic.current().objectActions.push_back(logicGroup({"lamp"}, {logicAction("use", {checked})}));
    f.logic.setMode(f.logic.name(), "lamp", "lit");
    f.logic.setAction(f.logic.name(), "lamp", 3);
    // True means that the action was found, not that a case applied: the only line fails here and
    // the stack stays empty.
    ASSERT_TRUE(f.logic.action("lamp", "use"));
    const QuestFunctionEntry& current = f.logic.stack().current();
    EXPECT_STREQ(current.call.name.c_str(), "second");
    // All three arguments come from the failed test; nothing of the first test's a is left behind.
    EXPECT_EQ(current.call.args, (std::array<std::string, 3>{"x", "y", "z"}));
    EXPECT_STREQ(current.object.c_str(), "lamp");
    EXPECT_STREQ(current.origin.c_str(), "use");
    EXPECT_EQ(current.chain, 0);
    EXPECT_TRUE(f.logic.stack().empty());
}

TEST(QuestRules, GroupsRunFromTheLastAndEveryObjectOfAGroupTakesTheAction)
{
    QuestLogicFixture f;
    f.logic.current().objectActions.push_back(
        logicGroup({"a", "b"}, {logicAction("look", {logicCase("c", {{}}, {"first_group"})})}));
    f.logic.current().objectActions.push_back(
        logicGroup({"c"}, {logicAction("look", {logicCase("c", {{}}, {"second_group"})})}));
    // Recall names no object, so it visits every group and every object in it.
    EXPECT_TRUE(f.logic.recall("look"));
    // Pushed: the last group first, then a and b; b's command lies on top.
    ASSERT_EQ(f.stackNames(), (std::vector<std::string>{"first_group", "first_group", "second_group"}));
    // The back of the entries is the top of the stack, the entry pushed last; the front is the one
    // pushed first.
    EXPECT_STREQ(f.logic.stack().entries().back().object.c_str(), "b");
    EXPECT_STREQ(f.logic.stack().entries().front().object.c_str(), "c");
}

// The call is a function over the runtime so that one table can cover recall, init, action and
// event. Log texts are checked both ways, for those that must appear and those that must not.
struct ActionRow {
    const char* what;
    std::function<bool(QuestLogic&)> call;
    bool result;
    std::vector<std::string> logged; // each must appear
    std::vector<std::string> absent; // none may appear
};

TEST(QuestRules, UnknownObjectsActionsAndEventsAreReported)
{
    // Recall and init differ for an action that no group defines: recall returns true and stays
    // quiet about it, while init returns false and lists the objects and the possible actions. In
    // those lists 0/2 is the index and the total. The empty brackets in the unknown object message
    // are there because init names no object.
    const ActionRow rows[] = {
        {"recall of an action no group defines", [](QuestLogic& q) { return q.recall("jump"); }, true, {},
         {"ERROR: Unknown quest action [jump] for objects:"}},
        {"init of an action no group defines", [](QuestLogic& q) { return q.init("jump"); }, false,
         {"ERROR: Unknown quest action [jump] for objects:", std::string("0/2)\t\t") + padded("a"),
          std::string("1/2)\t\t") + padded("b"), "Possible actions is:",
          std::string("0/1)\t\t") + padded("look"), "Q: Error:  Unknown object [] in quest [tower]."},
         {}},
        {"action on an object in no group", [](QuestLogic& q) { return q.action("ghost", "look"); }, false,
         {"Q: Error:  Unknown object [ghost] in quest [tower]."}, {}},
        {"action of an unknown action on a known object", [](QuestLogic& q) { return q.action("a", "jump"); }, false,
         {"ERROR: Unknown quest action [jump] for object [a]. Possible actions is:",
          std::string("0/1)\t\t") + padded("look")},
         {}},
        {"an unknown event", [](QuestLogic& q) { return q.event("dusk"); }, false,
         {"Q: Error: Unknown event [dusk] in quest [tower]."}, {}},
        {"a known event", [](QuestLogic& q) { return q.event("dawn"); }, true, {}, {}},
    };
    for (const ActionRow& row : rows) {
        SCOPED_TRACE(row.what);
        QuestLogicFixture f;
        f.logic.current().name.assign("tower");
        f.logic.current().objectActions.push_back(
            logicGroup({"a", "b"}, {logicAction("look", {logicCase("c", {{}}, {"cmd"})})}));
        QuestEvent dawn;
        dawn.name.assign("dawn");
        f.logic.current().events.push_back(dawn);
        // Marked after the setup, so only what the call itself logs is compared.
        const int32_t first = f.mark();
        EXPECT_EQ(row.call(f.logic), row.result);
        const auto texts = f.logSince(first);
        for (const std::string& text : row.logged)
            EXPECT_TRUE(contains(texts, text)) << text;
        for (const std::string& text : row.absent)
            EXPECT_FALSE(contains(texts, text)) << text;
    }
}

TEST(QuestRules, AContextWithoutGroupsKnowsNoObject)
{
    QuestLogicFixture f;
    f.logic.current().name.assign("empty");
    const int32_t first = f.mark();
    // Recall does fail here, unlike in the table above, where the groups existed and only the
    // action was unknown.
    EXPECT_FALSE(f.logic.recall("look"));
    EXPECT_TRUE(contains(f.logSince(first), "Q: Error:  Unknown object [] in quest [empty]."));
}

TEST(QuestEvents, AnEventPushesItsCallsWithTheFirstOnTopAndNothingRuns)
{
    QuestLogicFixture f;
    f.logic.current().name.assign("tower");
    QuestEvent start;
    start.name.assign("start");
    start.calls = {logicCall("one", "x"), logicCall("two"), logicCall("three")};
    f.logic.current().events.push_back(start);
    // The calls are pushed in reverse, three first and one last, which leaves the first call on
    // top to be run first.
    ASSERT_TRUE(f.logic.event("start"));
    EXPECT_EQ(f.stackNames(), (std::vector<std::string>{"one", "two", "three"}));
    const QuestFunctionEntry& top = f.logic.stack().entries().back();
    // The chain number is the call's place in the event, counted from 1: the top holds 1 and the
    // bottom 3. Outside an event, the object action test above sees 0.
    EXPECT_EQ(top.chain, 1);
    EXPECT_EQ(f.logic.stack().entries().front().chain, 3);
    EXPECT_STREQ(top.origin.c_str(), "start");
    // An event belongs to the quest and not to an object, so the object name stays empty.
    EXPECT_STREQ(top.object.c_str(), "");
    EXPECT_EQ(top.call.args[0], "x");
    EXPECT_TRUE(f.host.calls.empty());
}

TEST(QuestCalls, CallsRouteToQuestFunctionsAndGlobalModeGoesThroughQuestCmd)
{
    QuestLogicFixture f;
    f.host.define("quest_cmd");
    f.host.define("quest_open");
    EXPECT_TRUE(f.logic.runCall(logicCall("open"), true, false));
    EXPECT_TRUE(f.logic.runCall(logicCall("open"), false, false));
    // In global mode the function called is quest_cmd, and the prefixed name travels as its
    // argument.
    EXPECT_TRUE(f.logic.runCall(logicCall("open"), false, true));
    // The host is still asked for quest_shut, as the list below shows; the failure comes from its
    // answer that no such function exists.
    EXPECT_FALSE(f.logic.runCall(logicCall("shut"), false, false));
    EXPECT_EQ(f.host.calls,
              (std::vector<std::string>{"test quest_open", "run quest_open", "run quest_cmd(quest_open)",
                                        "run quest_shut"}));
    // A blocked host answers true before it looks for the function, so the call that has just
    // failed now passes.
    f.host.blocked = true;
    EXPECT_TRUE(f.logic.runCall(logicCall("shut"), true, false));
    EXPECT_TRUE(f.logic.runCall(logicCall("shut"), false, false));
}

TEST(QuestCalls, TracesNeedTheDebugFlagAndTheQuestLog)
{
    struct Row {
        bool debug;
        bool questLog;
        bool traced;
    } const rows[] = {{false, false, false}, {true, false, false}, {false, true, false}, {true, true, true}};
    // Either switch alone leaves the log without traces; only the last row, with both on, expects
    // them.
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.debug << row.questLog);
        QuestLogicFixture f;
        f.logic.setFlag(QuestLogic::FLAG_DEBUG, row.debug);
        f.host.questLog = row.questLog;
        f.host.define("quest_open");
        f.logic.current().name.assign("tower");
        // The rule test and the action share the name open, so the first trace below comes from
        // the rule's test and not from the pushed command, which is not run.
        f.logic.current().objectActions.push_back(
            logicGroup({"door"}, {logicAction("open", {logicCase("c", {{"open"}}, {"cmd"})})}));
        const int32_t first = f.mark();
        ASSERT_TRUE(f.logic.action("door", "open"));
        (void)f.logic.runCall(logicCall("open", "1", "", "3"), false, true);
        const auto texts = f.logSince(first);
        // The three arguments are printed with their commas even when they are all empty.
        EXPECT_EQ(contains(texts, "QCall> open(,,)=TRUE"), row.traced);
        // This call ends in FALSE because quest_cmd is not defined on this host; defining
        // quest_open does not help in global mode. The empty middle argument shows as two commas
        // in a row.
        EXPECT_EQ(contains(texts, "QGlobalCall> open(1,,3)=FALSE"), row.traced);
        EXPECT_EQ(contains(texts, "ACTION [open] ->CASE [c]0"), row.traced);
        EXPECT_EQ(contains(texts, "USE RULE [OR] line 0 in [c]0 case"), row.traced);
        EXPECT_EQ(contains(texts, "RUN CASE [c]"), row.traced);
        EXPECT_EQ(contains(texts, "----------------------------- OBJECT [door] ---------Call action [open]"),
                  row.traced);
    }
}

TEST(QuestCalls, WithoutAHostEveryCallFails)
{
    ScopedLogger log;
    QuestLogic logic;
    // Having no host is not the same as a blocked one: here both tests and commands fail, where
    // blocking lets them pass.
    EXPECT_FALSE(logic.runCall(logicCall("open"), true, false));
    EXPECT_FALSE(logic.runCall(logicCall("open"), false, false));
}

} // namespace quest_logic_test
} // namespace kv::test
