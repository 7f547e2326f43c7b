// Quest calls through a real script engine: "quest_" functions for tests and
// commands, "quest_cmd" in global mode, and blocked script calls.
#include "core/script/ScriptTestSupport.h"
#include "story/QuestLogicTestHost.h"

#include <gtest/gtest.h>

namespace kv::test {
namespace quest_lua_test {

// The game's routing of quest calls, over the test's engine.
class EngineQuestHost final : public QuestHost {
public:
    explicit EngineQuestHost(ScriptEngine& engine) : engine_(engine) {}
    // Both script calls pass the engine's answer on unchanged, so the results checked below are
    // the engine's own.
    bool scriptTest(const char* function) override { return engine_.test(function); }
    bool scriptRun(const char* function, const char* argument) override { return engine_.run(function, argument); }
    bool questLogEnabled() const override { return false; }
    QuestActionItems* actionItems(const char*) override { return nullptr; }

private:
    // Held by reference: the engine has to outlive this host.
    ScriptEngine& engine_;
};

// The functions append to seen as they run, so one global shows which ran, in what order and with
// what argument. quest_open returns nothing, and quest_boom raises its error without touching
// seen.
const char* const SCRIPT = R"(
seen = ""
function quest_yes() seen = seen .. "yes;" return true end
function quest_no() seen = seen .. "no;" return false end
function quest_open() seen = seen .. "open;" end
function quest_boom() error("boom") end
function quest_cmd(name) seen = seen .. "cmd(" .. name .. ");" end
)";

struct LuaQuestFixture {
    // The host is built from the engine inside scripts, so scripts must stay declared before host;
    // members are initialized in declaration order.
    LuaQuestFixture() : host(scripts.engine()) { logic.setHost(&host); }

    ScriptEngineFixture scripts{SCRIPT};
    EngineQuestHost host;
    QuestLogic logic;
};

TEST(QuestLua, TestsAndCommandsCallTheirQuestFunctions)
{
    // With test and global both false, the call is a plain command. A command succeeds when its
    // function exists, whatever comes of it: boom returns true although it raises an error, while
    // missing returns false. In global mode quest_cmd receives the full prefixed name, so even
    // anything succeeds.
    struct Row {
        const char* name;
        bool test;
        bool global;
        bool result;
        const char* seen;
    } const rows[] = {
        {"yes", true, false, true, "yes;"},
        {"no", true, false, false, "no;"},
        {"missing", true, false, false, ""},
        {"open", false, false, true, "open;"},
        {"missing", false, false, false, ""},
        {"boom", false, false, true, ""},
        {"open", false, true, true, "cmd(quest_open);"},
        {"anything", false, true, true, "cmd(quest_anything);"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.name << row.test << row.global);
        // A new engine for each row, so seen starts empty.
        LuaQuestFixture f;
        ASSERT_TRUE(f.scripts.initialized);
        EXPECT_EQ(f.logic.runCall(logicCall(row.name), row.test, row.global), row.result);
        EXPECT_EQ(f.scripts.global("seen"), row.seen);
    }
}

TEST(QuestLua, WithScriptCallsBlockedEveryCallPassesUnrun)
{
    LuaQuestFixture f;
    ASSERT_TRUE(f.scripts.initialized);
    f.scripts.context.setEventsBlocked(true);
    // Blocked, even a test whose function answers false passes, and so do functions that do not
    // exist.
    EXPECT_TRUE(f.logic.runCall(logicCall("no"), true, false));
    EXPECT_TRUE(f.logic.runCall(logicCall("missing"), true, false));
    EXPECT_TRUE(f.logic.runCall(logicCall("missing"), false, false));
    EXPECT_TRUE(f.logic.runCall(logicCall("open"), false, true));
    f.scripts.context.setEventsBlocked(false);
    EXPECT_EQ(f.scripts.global("seen"), "");
}

TEST(QuestLua, AnEventRunsOneCommandPerRequest)
{
    LuaQuestFixture f;
    ASSERT_TRUE(f.scripts.initialized);
    QuestEvent start;
    start.name.assign("start");
    start.calls = logicCalls({"yes", "no", "open"});
    f.logic.current().events.push_back(start);
    // This only queues the three calls; each run() below takes one off.
    ASSERT_TRUE(f.logic.event("start"));
    EXPECT_TRUE(f.logic.run());
    EXPECT_EQ(f.scripts.global("seen"), "yes;");
    // The second command's function returns false, but that neither fails run() nor holds back the
    // third.
    EXPECT_TRUE(f.logic.run());
    EXPECT_TRUE(f.logic.run());
    EXPECT_EQ(f.scripts.global("seen"), "yes;no;open;");
    EXPECT_TRUE(f.logic.stack().empty());
}

} // namespace quest_lua_test
} // namespace kv::test
