// The quest runtime: the current quest context (one quest merged with the
// shared quests), the quest stack, and the object records of every quest.
// It turns the context into script calls: an object action's rule lines pick
// a case, a case's or an event's commands go onto the stack, and every test
// or command named N is the Lua function "quest_" N of the game's scripts.
// Pushing never runs anything; the stack runs on requests.
#pragma once

#include "story/QuestDefinition.h"
#include "story/QuestLogicStack.h"
#include "story/QuestObjectTables.h"

#include <cstdint>

namespace kv {

class DataStream;
class QuestDataManager;
class QuestHost;

class QuestLogic final : private QuestStackOwner {
public:
    // Tracing, effective only with the engine's quest_log bit.
    static constexpr int32_t FLAG_DEBUG = 0x2;
    // Kept and saved for the scripts; the engine does not act on it.
    static constexpr int32_t FLAG_DEBUG_TRACE_RUN = 0x4;
    // Stack commands go through the one script function "quest_cmd".
    static constexpr int32_t FLAG_GLOBAL = 0x8;
    // The object-record fields applyObjectAction knows.
    static constexpr int32_t FIELD_STATE = 0;
    static constexpr int32_t FIELD_TAG = 1;
    static constexpr int32_t FIELD_ACTION = 2;

    QuestLogic();
    ~QuestLogic() override;
    QuestLogic(const QuestLogic&) = delete;
    QuestLogic& operator=(const QuestLogic&) = delete;

    // The game's side (scripts, log bit, models) and the compiled quests.
    // Without a host every call fails and nothing reaches the world.
    void setHost(QuestHost* host) { host_ = host; }
    QuestHost* host() const { return host_; }
    void setData(QuestDataManager* data) { data_ = data; }

    // The saved record (bodies with the record code).
    [[nodiscard]] int32_t write(DataStream& out) const;
    [[nodiscard]] int32_t read(DataStream& in);

    // Empties the runtime as a new game does: the context's events and
    // object groups, the stack's entries, backups and current arguments,
    // every object table. Flags, the context's name, the requests, the stack
    // flags and the targets stay.
    void clear();
    // Runs the pushed quest functions; last step of every frame.
    void executeStack(bool global);
    // Bit 0x8 of the flags.
    bool global() const { return (flags_ & FLAG_GLOBAL) != 0; }

    int32_t flags() const { return flags_; }
    void setFlags(int32_t flags) { flags_ = flags; }
    void setFlag(int32_t flag, bool on) { flags_ = on ? flags_ | flag : flags_ & ~flag; }
    // The current quest's name.
    const char* name() const { return current_.name.c_str(); }
    QuestDefinition& current() { return current_; }
    const QuestDefinition& current() const { return current_; }
    QuestLogicStack& stack() { return stack_; }
    const QuestLogicStack& stack() const { return stack_; }
    QuestData& objectStates() { return objectStates_; }
    const QuestData& objectStates() const { return objectStates_; }

    // Builds the context `name` into `current` from the compiled quests;
    // false (logged) when no quest of that name or named shared exists.
    bool buildContext(const char* name);

    // The script methods.
    //
    // Selects the current quest, applies its object records and deletes the
    // backup functions.
    bool begin(const char* name);
    // Pushes the current context's first event of that name.
    bool event(const char* name);
    // The action for one object, reporting unknown actions.
    bool action(const char* object, const char* action);
    // The action for every object of every group, reporting unknown actions.
    bool init(const char* action);
    // The same, silent on unknown actions.
    bool recall(const char* action);
    // A run request with the global flag.
    bool run() { return stack_.run(global()); }

    // The steps of the runtime.
    //
    // Runs one call through Lua: a test for its boolean, or a command
    // (through "quest_cmd" when `global`). False when the function is missing.
    bool runCall(const QuestCall& call, bool test, bool global);
    // Pushes an event's commands, the first on top. True.
    bool pushEvent(const char* quest, const QuestEvent& event);
    // The action for one group: every object of it, or `object` alone
    // (null for all).
    bool runObjectAction(const QuestObjectAction& group, const char* quest, const char* action, const char* object,
                         bool report);
    // Pushes the first case of `action` whose rules pass.
    bool runCases(const QuestAction& action, const char* object);
    // Whether any rule line passes; the current entry shows the last test.
    bool testRules(const QuestCase& questCase, const char* object, const char* action, int32_t caseIndex);
    // Pushes a case's commands, the first on top. True.
    bool pushCase(const QuestCase& questCase, const char* object, const char* action);

    // Object records.
    //
    // The record of `object` in the table of `quest`, made (and applied to
    // the world) on first use.
    QuestObjectState& objectState(const char* quest, const char* object);
    // The current quest's record, made on first use. Screen actions read its
    // action.
    QuestObjectState& currentObjectState(const char* object);
    // Whether the table of `quest` holds a record of `object`; makes nothing.
    bool defined(const char* quest, const char* object) const;
    void setState(const char* quest, const char* object, int32_t state);
    void setTag(const char* quest, const char* object, int32_t tag);
    // Sets the action and applies it to the world.
    void setAction(const char* quest, const char* object, int32_t action);
    void setMode(const char* quest, const char* object, const char* mode);
    // Number 0, 1 or 2; another index is logged and changes nothing.
    void setNumber(const char* quest, const char* object, int32_t index, float value);
    // Number 0, 1 or 2; another index is logged and answers 0.
    float getNumber(const char* quest, const char* object, int32_t index);
    // Tells the world that a field of a record changed; only the action has
    // an effect: it switches the named model's action items on or off.
    void applyObjectAction(int32_t field, const QuestObjectState& state);
    // Applies a table's records of the model `model`: its own, then those
    // of its action items ("model:item").
    void applyToObject(const QuestData::Table& table, const char* model);
    // The same with the current quest's table (made when missing): what a
    // model placed in a scene gets.
    void applyToObject(const char* model);
    // Applies every record of a table.
    void applyTable(const QuestData::Table& table);
    // New game: every record reset and applied.
    void resetAllObjectStates() { objectStates_.resetAllObjectStates(*this); }

    // Traces go out only with the debug flag and the engine's quest_log.
    bool questTraceEnabled() const override;
    bool questLogEnabled() const override;

private:
    bool runStackCall(const QuestCall& call, bool global) override { return runCall(call, false, global); }
    // Runs `action` over the object groups from the last to the first.
    bool runGroups(const char* object, const char* action, bool report, bool firstOnly);

    int32_t flags_ = 0;
    QuestDefinition current_;
    QuestLogicStack stack_;
    QuestData objectStates_;
    QuestHost* host_ = nullptr;
    QuestDataManager* data_ = nullptr;
};

} // namespace kv
