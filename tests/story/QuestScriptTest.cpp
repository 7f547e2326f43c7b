// The script class "Quest" from Lua, over quests compiled by kvquest's
// writer, with the "quest_" functions of the scripts recording what they see.
#include "QuestRecordFixture.h"

#include "core/script/LuaTestState.h"
#include "core/script/ScriptTestSupport.h"
#include "story/QuestLogic.h"
#include "story/QuestScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace kv::test {
namespace {

// The scripts' side: every command records its name, the running object and
// the first two arguments; quest_anim asks for `extra_runs` more runs.
constexpr const char* QUEST_SCRIPTS = R"lua(
calls = {}
extra_runs = 0
local function record(name)
    calls[#calls + 1] = name .. "(" .. quest.object .. "," .. quest.arg1 .. "," .. quest.arg2 .. ")"
end
function quest_anim()
    record("anim")
    for i = 1, extra_runs do quest:run() end
end
function quest_call() record("call") end
function quest_sound_play() record("sound_play") end
function quest_rattle() record("rattle") end
function quest_door_move() record("door_move") end
function taken()
    local text = table.concat(calls, " ")
    calls = {}
    return text
end
)lua";

// Hands the runtime's script calls to the real Lua engine, so the functions in QUEST_SCRIPTS
// decide whether a command exists and what it does. The engine is only referred to and has to
// outlive the host.
class ScriptedQuestHost final : public QuestHost {
public:
    explicit ScriptedQuestHost(ScriptEngine& engine) : engine_(engine) {}
    bool scriptTest(const char* function) override { return engine_.test(function); }
    bool scriptRun(const char* function, const char* argument) override { return engine_.run(function, argument); }
    bool questLogEnabled() const override { return false; }
    QuestActionItems* actionItems(const char* model) override
    {
        return std::string(model) == "door" ? &door : nullptr;
    }

    SaveTestActionItems door{{"handle", "knob"}};

private:
    ScriptEngine& engine_;
};

// Puts the runtime between Lua and compiled quests: scripts call it through the class "Quest", and
// it calls back into their "quest_" functions through the host. lua is declared before host
// because host's initializer asks it for the engine.
struct QuestScriptTest : ::testing::Test {
    QuestRecordData data{{{"lighthouse", RECORD_TEST_QUESTS}}};
    ScriptEngineFixture lua{QUEST_SCRIPTS};
    QuestLogic quests;
    ScriptedQuestHost host{lua.engine()};

    QuestScriptTest()
    {
        EXPECT_TRUE(lua.initialized);
        quests.setData(data.quests.get());
        quests.setHost(&host);
        registerQuestScript(lua.L(), quests);
        // Leaves the texts logged during the set-up out of what logged() searches.
        lua.mark();
    }

    // Evaluates one expression and gives its value as text. run executes statements instead, and
    // the tests take an empty result from it to mean that no script error came up.
    std::string eval(const std::string& expression) { return executeLua(lua.L(), "return " + expression, true); }
    std::string run(const std::string& code) { return executeLua(lua.L(), code, false); }
    bool logged(const std::string& text)
    {
        const auto texts = lua.logTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
};

TEST_F(QuestScriptTest, TheClassHasItsMembersAndTheGlobal)
{
    EXPECT_EQ(eval("quest:classof()"), "Quest");
    // A missing member ends the chunk with an error carrying its name, so one empty result covers
    // the whole list.
    EXPECT_EQ(run(R"(
        for _, name in ipairs({"classof", "object", "arg1", "arg2", "arg3", "name", "debug", "global",
                "debug_trace_run", "test", "run", "begin", "event", "action", "init", "recall", "setState",
                "setTag", "setAction", "setMode", "setNumber", "getState", "getTag", "getAction", "getMode",
                "getNumber", "defined", "push", "push_noindex", "push_function", "pop_function", "add_target",
                "clear_target", "find"}) do
            assert(quest[name] ~= nil, name)
        end)"),
              "");
    // The flags as booleans.
    EXPECT_EQ(run("quest.debug = true; quest.global = true; quest.debug_trace_run = true"), "");
    EXPECT_EQ(quests.flags(), QuestLogic::FLAG_DEBUG | QuestLogic::FLAG_GLOBAL | QuestLogic::FLAG_DEBUG_TRACE_RUN);
    EXPECT_EQ(run("quest.debug = false"), "");
    // Clearing debug must leave the other bits of the shared flags alone, hence "falsetrue".
    EXPECT_EQ(eval("tostring(quest.debug) .. tostring(quest.global)"), "falsetrue");
}

TEST_F(QuestScriptTest, TestWithAndWithoutANameAskDifferentThingsAndFindIsAlwaysFalse)
{
    EXPECT_EQ(eval("quest:test()"), "true") << "an empty stack";
    EXPECT_EQ(eval("quest:test('kept')"), "false") << "no backup function";
    EXPECT_EQ(run("quest:push('anim', 'keeper', 'wave')"), "");
    EXPECT_EQ(eval("quest:test()"), "false");
    // The entry moves from the stack into the backup "kept", so both questions become true: the
    // stack is empty and the name exists. push_function moves it back and removes the backup, and
    // both become false.
    EXPECT_EQ(eval("quest:pop_function('kept')"), "true");
    EXPECT_EQ(eval("tostring(quest:test()) .. tostring(quest:test('kept'))"), "truetrue");
    EXPECT_EQ(eval("quest:push_function('kept')"), "true");
    EXPECT_EQ(eval("tostring(quest:test()) .. tostring(quest:test('kept'))"), "falsefalse");
    EXPECT_EQ(eval("quest:find('kept')"), "false");
    EXPECT_EQ(eval("quest:find('anything')"), "false");
}

TEST_F(QuestScriptTest, WritingTheNameIsRefused)
{
    ASSERT_EQ(eval("quest:begin('lighthouse')"), "true");
    // The assignment raises no Lua error; it is logged and ignored, so a script that writes the
    // name goes on running with the old quest.
    EXPECT_EQ(run("quest.name = 'harbour'"), "");
    EXPECT_EQ(eval("quest.name"), "lighthouse");
    EXPECT_TRUE(logged("Can't set quest name directly: use setQuest function instead"));
}

TEST_F(QuestScriptTest, GettersMakeRecordsWithTheDefaultsAndDefinedMakesNone)
{
    EXPECT_EQ(eval("quest:defined('lighthouse', 'crate')"), "false");
    EXPECT_EQ(eval("quest:defined('lighthouse', 'crate')"), "false") << "asking made nothing";
    // The first getter to run makes the record and the others read it. The result "0 -1 []" shows
    // state 0, action -1 and an empty mode.
    EXPECT_EQ(eval("quest:getState('lighthouse', 'crate') .. ' ' .. quest:getAction('lighthouse', 'crate') .. ' ["
                   "' .. quest:getMode('lighthouse', 'crate') .. ']'"),
              "0 -1 []");
    EXPECT_EQ(eval("quest:defined('lighthouse', 'crate')"), "true");
    EXPECT_EQ(run("quest:setState('harbour', 'boat', 4); quest:setTag('harbour', 'boat', 5);"
                  "quest:setMode('harbour', 'boat', 'moored'); quest:setNumber('harbour', 'boat', 2, 0.5)"),
              "");
    EXPECT_EQ(eval("quest:getState('harbour', 'boat') .. quest:getTag('harbour', 'boat') .. "
                   "quest:getMode('harbour', 'boat') .. quest:getNumber('harbour', 'boat', 2)"),
              "45moored0.5");
    // 3 and -1 lie just outside the valid indices 0 to 2. A refused write is not a script error,
    // and a refused read gives 0.
    for (const int32_t index : {3, -1}) {
        SCOPED_TRACE(index);
        lua.mark();
        const std::string at = std::to_string(index);
        EXPECT_EQ(run("quest:setNumber('harbour', 'boat', " + at + ", 9)"), "");
        EXPECT_EQ(eval("quest:getNumber('harbour', 'boat', " + at + ")"), "0");
        EXPECT_TRUE(logged("Can't set quest number: Invalid number index [" + at +
                           "] for quest [harbour] object [boat]"));
        EXPECT_TRUE(logged("Can't get quest number: Invalid number index [" + at +
                           "] for quest [harbour] object [boat]"));
    }
}

TEST_F(QuestScriptTest, EventsRunOneCommandPerRequestAndACallHoldsTheRestToTheNextFrame)
{
    ASSERT_EQ(eval("quest:begin('lighthouse')"), "true");
    EXPECT_TRUE(logged("Build quest [lighthouse]"));
    ASSERT_EQ(eval("quest:event('start')"), "true");
    EXPECT_EQ(eval("taken()"), "") << "pushing runs nothing";
    // One request runs one command, and the event's commands come off in the order the quest lists
    // them: anim now, with call and sound_play still waiting. The first field recorded is empty
    // because an event has no object.
    EXPECT_EQ(eval("quest:run()"), "true");
    EXPECT_EQ(eval("taken()"), "anim(,keeper,wave)");
    // The command asks for two more: the pass goes on to call and stops
    // there with a request left, which the next frame uses.
    ASSERT_EQ(run("extra_runs = 2"), "");
    ASSERT_EQ(run("quest:push('anim', 'again', ''); quest:run()"), "");
    EXPECT_EQ(eval("taken()"), "anim(,again,) call(,,)");
    // quest:run() asks for one command and quest_anim for two more. "again" uses the first
    // request, call the second, and call ends the pass, so 3 - 2 = 1 stays for sound_play.
    EXPECT_EQ(quests.stack().pending(), 1);
    // No new request is made here; the pass lives on the one left over.
    quests.executeStack(quests.global());
    EXPECT_EQ(eval("taken()"), "sound_play(,click01,)");
    EXPECT_EQ(eval("quest:test()"), "true");
}

TEST_F(QuestScriptTest, ActionsFollowTheObjectsModeAndSetActionSwitchesOneItem)
{
    ASSERT_EQ(eval("quest:begin('lighthouse')"), "true");
    ASSERT_EQ(run("quest:setMode('lighthouse', 'door', 'locked')"), "");
    // With mode "locked" the lookup prefers "open=locked" to the plain "open", and rattle runs.
    // Once the mode is empty, the same call picks "open" and door_move runs. Both commands see
    // door as the running object.
    EXPECT_EQ(eval("quest:action('door', 'open')"), "true");
    EXPECT_EQ(run("quest:run()"), "");
    EXPECT_EQ(eval("taken()"), "rattle(door,door,)");
    EXPECT_EQ(eval("quest.object"), "door");
    ASSERT_EQ(run("quest:setMode('lighthouse', 'door', '')"), "");
    EXPECT_EQ(eval("quest:action('door', 'open')"), "true");
    EXPECT_EQ(run("quest:run()"), "");
    EXPECT_EQ(eval("taken()"), "door_move(door,door,open)");

    EXPECT_EQ(run("quest:setAction('lighthouse', 'door:handle', 0)"), "");
    EXPECT_TRUE(host.door.enabled(0)) << "handle";
    EXPECT_FALSE(host.door.enabled(1)) << "knob";
    EXPECT_EQ(eval("quest:getAction('lighthouse', 'door:handle')"), "0");
}

TEST_F(QuestScriptTest, ARestoredRecordIsWhatTheScriptsSeeAgain)
{
    ASSERT_EQ(run("quest:begin('lighthouse'); quest:setState('lighthouse', 'door', 2);"
                  "quest:setMode('lighthouse', 'door', 'locked'); quest:event('start'); quest.global = false"),
              "");
    MemoryStream saved;
    ASSERT_GT(quests.write(saved), 0);
    // State, mode and global are changed before loading, and pop_function takes the top of the
    // stack away, so the checks below cannot pass on leftover values.
    ASSERT_EQ(run("quest:setState('lighthouse', 'door', 9); quest:setMode('lighthouse', 'door', 'open');"
                  "quest:pop_function('gone'); quest.global = true"),
              "");
    // Writing left the position at the end of the stream, so it has to go back to the start before
    // reading.
    ASSERT_EQ(saved.setPosition(0), 0);
    EXPECT_EQ(quests.read(saved), saved.size());
    // The parts are state 2, mode "locked", global false, no backup "gone" and the name. The
    // backup made after saving disappears because loading replaces the backups and does not merge
    // them.
    EXPECT_EQ(eval("quest:getState('lighthouse', 'door') .. quest:getMode('lighthouse', 'door') .. "
                   "tostring(quest.global) .. tostring(quest:test('gone')) .. quest.name"),
              "2lockedfalsefalselighthouse");
    EXPECT_EQ(run("quest:run()"), "");
    EXPECT_EQ(eval("taken()"), "anim(,keeper,wave)") << "the restored stack runs";
}

} // namespace
} // namespace kv::test
