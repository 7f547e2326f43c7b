// The quest stack: one command per run request, failures that use none, the
// reserved name that ends a pass, backup functions and targets.
#include "story/QuestLogicTestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace kv::test {
namespace quest_stack_test {

// Used as the format for snprintf in critical(), so it must keep exactly one %s. Tests compare
// whole log texts, so each dash counts.
const char* const CRITICAL = "------------------------------- QUEST CRITICAL ERROR -----------------------------(%s)----";

// Builds the text expected in the log when a stack command names a function the host does not
// have.
std::string critical(const char* name)
{
    // snprintf cuts the text to fit this buffer. A name long enough to be cut would no longer
    // match the logged line.
    char text[256];
    std::snprintf(text, sizeof(text), CRITICAL, name);
    return text;
}

// Compares whole texts, not parts of them. The signed result can be compared with plain int
// literals in EXPECT_EQ.
int64_t countOf(const std::vector<std::string>& texts, const std::string& text)
{
    return std::count(texts.begin(), texts.end(), text);
}

// Pushes `names` so that the first ends on top; each with its chain.
void pushAll(QuestLogic& logic, std::initializer_list<std::pair<const char*, int32_t>> topFirst)
{
    // Copied because std::initializer_list has no rbegin or rend members, and the walk must go
    // from the bottom entry up to the top one.
    std::vector<std::pair<const char*, int32_t>> list(topFirst);
    for (auto entry = list.rbegin(); entry != list.rend(); ++entry)
        logic.stack().push(entry->first, "", "", entry->second);
}

// One run() makes one request. The missing function is tried first, but its request stays
// available, so the same pass goes on to "valid" and ends with nothing pending.
TEST(QuestStack, AMissingFunctionUsesNoRequestAndIsReportedOnce)
{
    QuestLogicFixture f;
    f.host.define("quest_valid");
    pushAll(f.logic, {{"missing", 0}, {"valid", 0}});
    const int32_t first = f.mark();
    EXPECT_TRUE(f.logic.run());
    // The host records the attempt on the missing function too, so both names appear although only
    // quest_valid is defined.
    EXPECT_EQ(f.host.calls, (std::vector<std::string>{"run quest_missing", "run quest_valid"}));
    EXPECT_EQ(countOf(f.logSince(first), critical("missing")), 1);
    EXPECT_EQ(f.logic.stack().pending(), 0);
    EXPECT_TRUE(f.logic.stack().empty());
}

// A restored record may hold any count: at the top a request or a missing
// function leaves it there instead of overflowing.
TEST(QuestStack, ARequestCountAtItsTopStaysThere)
{
    // Trace: the count starts at the int32_t maximum, the request from run() leaves it there, and
    // so does the missing function. Only "call" uses one, which gives the maximum minus 1.
    QuestLogicFixture f;
    f.host.define("quest_call");
    pushAll(f.logic, {{"missing", 0}, {"call", 0}});
    f.logic.stack().setPending(std::numeric_limits<int32_t>::max());
    EXPECT_TRUE(f.logic.run());
    EXPECT_EQ(f.host.calls, (std::vector<std::string>{"run quest_missing", "run quest_call"}));
    EXPECT_EQ(f.logic.stack().pending(), std::numeric_limits<int32_t>::max() - 1);
}

// Three requests are pending for three commands. The first pass uses one for "a" and one for
// "call", then stops with 1 left although "b" could still be paid for. The second pass spends that
// one on "b".
TEST(QuestStack, ACallEndsThePassAndTheNextFrameGoesOn)
{
    QuestLogicFixture f;
    for (const char* name : {"quest_a", "quest_call", "quest_b"})
        f.host.define(name);
    pushAll(f.logic, {{"a", 1}, {"call", 2}, {"b", 3}});
    f.logic.stack().setPending(3);
    // executeStack works off requests that are already pending and adds none itself, unlike run().
    // That is why the counts here go 3, 1, 0.
    f.logic.executeStack(false);
    EXPECT_EQ(f.host.calls, (std::vector<std::string>{"run quest_a", "run quest_call"}));
    EXPECT_EQ(f.logic.stack().pending(), 1);
    f.logic.executeStack(false);
    EXPECT_EQ(f.host.calls.back(), "run quest_b");
    EXPECT_EQ(f.logic.stack().pending(), 0);
}

// A request must not wait for a command pushed later. If the first run() left its request pending,
// executeStack would start "later" before anyone asked for it.
TEST(QuestStack, RequestsOnAnEmptyStackAreDropped)
{
    QuestLogicFixture f;
    f.host.define("quest_later");
    EXPECT_TRUE(f.logic.run());
    EXPECT_EQ(f.logic.stack().pending(), 0);
    pushAll(f.logic, {{"later", 0}});
    f.logic.executeStack(false);
    EXPECT_TRUE(f.host.calls.empty());
    EXPECT_TRUE(f.logic.run());
    EXPECT_EQ(f.host.calls, std::vector<std::string>{"run quest_later"});
}

// The nested run() answers false because a pass is already under way, but its request still
// counts. Together with the outer request that makes two, enough for "a" and "b", so "c" stays on
// the stack.
TEST(QuestStack, ARunDuringAPassFeedsThatPass)
{
    QuestLogicFixture f;
    bool inner = true;
    f.host.functions["quest_a"] = [&] {
        inner = f.logic.run();
        return true;
    };
    f.host.define("quest_b");
    f.host.define("quest_c");
    pushAll(f.logic, {{"a", 0}, {"b", 0}, {"c", 0}});
    EXPECT_TRUE(f.logic.run());
    EXPECT_FALSE(inner);
    EXPECT_EQ(f.host.calls, (std::vector<std::string>{"run quest_a", "run quest_b"}));
    EXPECT_EQ(f.stackNames(), std::vector<std::string>{"c"});
    // The executing state must be cleared after the pass, or later run() calls would be treated as
    // nested ones.
    EXPECT_FALSE(f.logic.stack().executing());
}

// The pass must not hold on to entries across a command, since the command can replace the whole
// stack. Here "old" is wiped before its turn, and the nested request runs "fresh" in the same
// pass.
TEST(QuestStack, ACommandMayEmptyTheStackOrPushWhileItRuns)
{
    QuestLogicFixture f;
    f.host.functions["quest_wipe"] = [&] {
        f.logic.clear();
        f.logic.stack().push("fresh", "1", "2", 0);
        return f.logic.run();
    };
    f.host.define("quest_fresh");
    pushAll(f.logic, {{"wipe", 0}, {"old", 0}});
    EXPECT_TRUE(f.logic.run());
    EXPECT_EQ(f.host.calls, (std::vector<std::string>{"run quest_wipe", "run quest_fresh"}));
    EXPECT_TRUE(f.logic.stack().empty());
    // The context of the last executed command stays readable after the pass, even though the
    // stack itself is empty.
    EXPECT_EQ(f.logic.stack().current().call.args[1], "2");
}

// Only quest_cmd is defined. In global mode the command "open" is not called as quest_open; that
// full name is handed to quest_cmd as its argument instead.
TEST(QuestStack, GlobalModeRunsStackCommandsThroughQuestCmd)
{
    QuestLogicFixture f;
    f.host.define("quest_cmd");
    f.logic.setFlag(QuestLogic::FLAG_GLOBAL, true);
    pushAll(f.logic, {{"open", 0}});
    EXPECT_TRUE(f.logic.run());
    EXPECT_EQ(f.host.calls, std::vector<std::string>{"run quest_cmd(quest_open)"});
}

// push() takes only a name, two arguments and a chain. The object and origin come from the current
// context, so they have to be set before the push.
TEST(QuestStack, PushTakesTheObjectAndOriginOfTheRunningContext)
{
    QuestLogicFixture f;
    f.logic.stack().current().object.assign("door");
    f.logic.stack().current().origin.assign("open=locked");
    f.logic.stack().push("say", "hello", "there", 1);
    // The top of the stack is the last element of entries(). The third argument slot stays empty
    // because push() fills only two.
    const QuestFunctionEntry& top = f.logic.stack().entries().back();
    EXPECT_EQ(top.call.args, (std::array<std::string, 3>{"hello", "there", ""}));
    EXPECT_STREQ(top.object.c_str(), "door");
    EXPECT_STREQ(top.origin.c_str(), "open=locked");
    EXPECT_EQ(top.chain, 1);
}

// One case for the pop and push round trip. The stack and what is left of it are listed from the
// top down, the same order stackNames() gives.
struct PopRow {
    const char* what;
    std::vector<std::pair<const char*, int32_t>> stack; // top first
    std::vector<std::string> backup;                    // first entry first
    std::vector<std::string> left;                      // top first
};

// A group runs from the top down to and including the first entry with chain 0. In the second row
// "a" (1) and "b" (2) go on to "c" (0), where the group ends, so "d" stays.
TEST(QuestStack, PopMovesTheTopGroupIntoABackupAndPushPutsItBack)
{
    const PopRow rows[] = {
        {"a chain-0 top goes alone", {{"a", 0}, {"b", 0}}, {"a"}, {"b"}},
        {"chained entries go down to the first chain 0", {{"a", 1}, {"b", 2}, {"c", 0}, {"d", 0}}, {"a", "b", "c"},
         {"d"}},
        {"chained entries without a chain 0 take everything", {{"a", 1}, {"b", 2}}, {"a", "b"}, {}},
        {"an empty stack makes an empty backup", {}, {}, {}},
    };
    for (const PopRow& row : rows) {
        SCOPED_TRACE(row.what);
        QuestLogicFixture f;
        // Pushes from the bottom up, as pushAll does; pushAll itself takes an initializer_list and
        // cannot be given the row's vector.
        for (auto entry = row.stack.rbegin(); entry != row.stack.rend(); ++entry)
            f.logic.stack().push(entry->first, "", "", entry->second);
        ASSERT_TRUE(f.logic.stack().popFunction("saved"));
        ASSERT_TRUE(f.logic.stack().hasFunction("saved"));
        std::vector<std::string> backup;
        // The backup holds its entries in pop order, so the former top comes first.
        for (const auto& entry : f.logic.stack().backups().front().entries)
            backup.push_back(entry.call.name.c_str());
        EXPECT_EQ(backup, row.backup);
        EXPECT_EQ(f.stackNames(), row.left);
        ASSERT_TRUE(f.logic.stack().pushFunction("saved"));
        // Pushing a backup uses it up: the name is free again afterwards.
        EXPECT_FALSE(f.logic.stack().hasFunction("saved"));
        std::vector<std::string> whole;
        for (const auto& entry : row.stack)
            whole.push_back(entry.first);
        // The round trip must restore the original order, not a reversed group, and must also work
        // for the empty backup.
        EXPECT_EQ(f.stackNames(), whole);
    }
}

// A second pop under a used name replaces the older backup instead of adding to it or failing.
// "first" is therefore gone from both the stack and the backups.
TEST(QuestStack, PoppingTheSameNameTwiceKeepsTheSecondGroup)
{
    QuestLogicFixture f;
    f.host.questLog = true;
    pushAll(f.logic, {{"first", 0}, {"second", 0}});
    ASSERT_TRUE(f.logic.stack().popFunction("saved"));
    // Marked after the first pop, so the counts below cover only the second one. Empty arguments
    // show up as (,,) in the trace.
    const int32_t first = f.mark();
    ASSERT_TRUE(f.logic.stack().popFunction("saved"));
    const auto texts = f.logSince(first);
    EXPECT_EQ(countOf(texts, "Discard old function [saved]: Already in backup functions repository"), 1);
    EXPECT_EQ(countOf(texts, "POP quest function second(,,)"), 1);
    ASSERT_EQ(f.logic.stack().backups().size(), 1u);
    EXPECT_STREQ(f.logic.stack().backups().front().entries.front().call.name.c_str(), "second");
}

TEST(QuestStack, PopAndPushTracesNeedTheQuestLogAlone)
{
    for (const bool questLog : {false, true}) {
        QuestLogicFixture f;
        f.host.questLog = questLog;
        const int32_t first = f.mark();
        // Popping an empty stack succeeds and leaves a backup without entries; with the quest log
        // on it also logs a warning.
        ASSERT_TRUE(f.logic.stack().popFunction("none"));
        pushAll(f.logic, {{"x", 0}});
        ASSERT_TRUE(f.logic.stack().popFunction("one"));
        ASSERT_TRUE(f.logic.stack().pushFunction("one"));
        const auto texts = f.logSince(first);
        EXPECT_EQ(countOf(texts, "Warning: Can't pop commands [none]: Stack is empty (create zero function backup)"),
                  questLog ? 1 : 0);
        EXPECT_EQ(countOf(texts, "PUSH quest function x(,,)"), questLog ? 1 : 0);
    }
}

TEST(QuestStack, PushingAnUnknownFunctionIsRefused)
{
    QuestLogicFixture f;
    const int32_t first = f.mark();
    EXPECT_FALSE(f.logic.stack().pushFunction("nowhere"));
    EXPECT_EQ(countOf(f.logSince(first),
                      "Can't push quest stack function [nowhere]: backup functions repository lookup failed"),
              1);
    EXPECT_TRUE(f.logic.stack().empty());
}

TEST(QuestStack, APopFromInsideAPopIsRefused)
{
    QuestLogicFixture f;
    // Sets the state of a pop in progress by hand, so the refusal can be checked without a real
    // nested call.
    f.logic.stack().setFlags(QuestLogicStack::FLAG_POPPING);
    const int32_t first = f.mark();
    EXPECT_FALSE(f.logic.stack().popFunction("x"));
    EXPECT_EQ(countOf(f.logSince(first), "Can't pop function [x] : Wait until current pop gone done"), 1);
    EXPECT_FALSE(f.logic.stack().hasFunction("x"));
}

// Each target gets its own copy of the commands in the order they are tried, missing functions
// included. Adding a target name twice is refused.
TEST(QuestStack, TargetsRecordEveryExecutedCommandBeforeItRuns)
{
    QuestLogicFixture f;
    EXPECT_TRUE(f.logic.stack().addTarget("tape"));
    EXPECT_FALSE(f.logic.stack().addTarget("tape"));
    EXPECT_TRUE(f.logic.stack().addTarget("b_tape"));
    size_t recordedWhenRun = 0;
    f.host.functions["quest_ok"] = [&] {
        // Read from inside "ok": a count of 2 means "missing" and "ok" itself were already
        // recorded before the function was entered.
        recordedWhenRun = f.logic.stack().backups().back().entries.size();
        return true;
    };
    pushAll(f.logic, {{"missing", 0}, {"ok", 0}});
    // One request is enough for both commands, since the missing one uses none.
    f.logic.stack().setPending(1);
    f.logic.executeStack(false);
    EXPECT_EQ(recordedWhenRun, 2u);
    ASSERT_EQ(f.logic.stack().backups().size(), 2u);
    for (const QuestBackupFunction& backup : f.logic.stack().backups()) {
        ASSERT_EQ(backup.entries.size(), 2u) << backup.name.c_str();
        EXPECT_STREQ(backup.entries[0].call.name.c_str(), "missing");
        EXPECT_STREQ(backup.entries[1].call.name.c_str(), "ok");
    }
    f.logic.stack().clearTargets();
    EXPECT_TRUE(f.logic.stack().targets().empty());
}

// begin() drops the backups even when it answers false, as it does here for "nowhere". The pop
// takes only "a", because its chain is 0, so "b" is the entry that must survive.
TEST(QuestStack, BeginDeletesTheBackupsAndKeepsEntriesRequestsAndTargets)
{
    QuestLogicFixture f;
    pushAll(f.logic, {{"a", 0}, {"b", 0}});
    ASSERT_TRUE(f.logic.stack().popFunction("saved"));
    ASSERT_TRUE(f.logic.stack().addTarget("tape"));
    f.logic.stack().setPending(2);
    f.logic.stack().setFlags(QuestLogicStack::FLAG_EXECUTING);
    EXPECT_FALSE(f.logic.begin("nowhere"));
    EXPECT_TRUE(f.logic.stack().backups().empty());
    EXPECT_EQ(f.stackNames(), std::vector<std::string>{"b"});
    EXPECT_EQ(f.logic.stack().pending(), 2);
    EXPECT_EQ(f.logic.stack().targets().size(), 1u);
}

// The quest log is on in both rounds, so only the debug flag decides. The trace shows 0 cmds
// because it does not count the request this run() makes itself.
TEST(QuestStack, TheRunTraceNeedsTheDebugFlagAndTheQuestLog)
{
    for (const bool both : {false, true}) {
        QuestLogicFixture f;
        f.host.questLog = true;
        f.logic.setFlag(QuestLogic::FLAG_DEBUG, both);
        pushAll(f.logic, {{"a", 0}});
        const int32_t first = f.mark();
        (void)f.logic.run();
        EXPECT_EQ(countOf(f.logSince(first), "Q:run(0 cmds, 1 commands on stack);"), both ? 1 : 0);
    }
}

} // namespace quest_stack_test
} // namespace kv::test
