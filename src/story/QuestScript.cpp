/*
 * Opens the quest runtime to Lua as the class Quest and sets the one runtime as the global
 * `quest`. The bound functions keep no state of their own: they work on the runtime, its stack or
 * its object records. A script run by the stack reads its object and arguments from the stack's
 * current entry, pushes further commands and then asks for a run. Pushing and running are separate
 * steps, and a run asked for inside a pass returns false although the request counts.
 */
#include "story/QuestScript.h"

#include "core/log/Logger.h"
#include "core/script/bind/ClassBuilder.h"
#include "core/script/bind/Module.h"
#include "story/QuestLogic.h"

#include <string>

namespace kv {

namespace {

// Turns a null text into the empty string, because the callees build names and views from the
// pointer and a null one has no characters to read. A null name is thus treated as the empty name,
// not refused: a null second argument of `push` becomes an empty argument.
const char* scriptTextOf(const char* text)
{
    return text ? text : "";
}

// The running context: the stack's current entry.
const QuestFunctionEntry& running(const QuestLogic& self)
{
    // The entry stays in place after its command has run, so outside a pass the properties still
    // give the last command's object and arguments. Rule tests and a loaded game overwrite it.
    // This is a reference to the live entry, which is why the properties copy the text into
    // strings of their own before returning.
    return self.stack().current();
}

} // namespace

// Scripts work on `quests` itself, so it must live as long as they can reach the global. The
// lambdas capture nothing and get their runtime as the first parameter. A new member that takes
// text should pass it through scriptTextOf, as the others do.
void registerQuestScript(lua_State* L, QuestLogic& quests)
{
    using Self = QuestLogic;
    // Members in their fixed order; `test` comes twice, without and with a name.
    bind::ClassBuilder<Self>(L, "Quest")
        .classof("Quest")
        .property(
            "object", [](const Self& self) { return std::string(running(self).object.view()); },
            "The object of the running quest call (\"\" for event commands).")
        .property(
            "arg1", [](const Self& self) { return std::string(running(self).call.arg(0)); },
            "The first argument of the running quest call; \"\" when absent.")
        .property(
            "arg2", [](const Self& self) { return std::string(running(self).call.arg(1)); },
            "The second argument of the running quest call; \"\" when absent.")
        .property(
            "arg3", [](const Self& self) { return std::string(running(self).call.arg(2)); },
            "The third argument of the running quest call; \"\" when absent.")
        .property(
            "name", [](const Self& self) { return std::string(self.name()); },
            [](Self&, const char*) {
                logger().scriptError("Can't set quest name directly: use setQuest function instead");
            },
            "The current quest's name. Read only: select a quest with begin; writing it is refused and logged.")
        .property(
            "debug", [](const Self& self) { return (self.flags() & QuestLogic::FLAG_DEBUG) != 0; },
            [](Self& self, bool on) { self.setFlag(QuestLogic::FLAG_DEBUG, on); },
            "Quest tracing in the log, effective while the game's quest_log debug flag is set.")
        .property(
            "global", [](const Self& self) { return self.global(); },
            [](Self& self, bool on) { self.setFlag(QuestLogic::FLAG_GLOBAL, on); },
            "When true, commands run from the quest stack go through the one function quest_cmd(name).")
        .property(
            "debug_trace_run", [](const Self& self) { return (self.flags() & QuestLogic::FLAG_DEBUG_TRACE_RUN) != 0; },
            [](Self& self, bool on) { self.setFlag(QuestLogic::FLAG_DEBUG_TRACE_RUN, on); },
            "A flag kept and saved for the scripts; the engine does not act on it.")
        .method("test", [](const Self& self) { return self.stack().empty(); },
                "(): true when the quest stack holds no commands.")
        .method("run", [](Self& self) { return self.run(); },
                "A run request: the stack runs one more command, now or, while it runs, in the same pass. False "
                "while a pass runs.")
        .method("begin", [](Self& self, const char* name) { return self.begin(scriptTextOf(name)); },
                "(name): selects the current quest (with every quest named shared) and applies its object "
                "records; deletes the backup functions. False when no quest of that name or shared exists.")
        .method("event", [](Self& self, const char* name) { return self.event(scriptTextOf(name)); },
                "(name): pushes the commands of the current quest's event; false for an unknown event.")
        .method("action", [](Self& self, const char* object, const char* action) {
                    // The object's mode takes part in the choice: for an object in mode `open`,
                    // the action `use` is looked for as `use=open` first. The pushed entries keep
                    // the name as found in their origin.
                    return self.action(scriptTextOf(object), scriptTextOf(action));
                },
                "(object, action): pushes the commands of the first case whose rules pass, the object's "
                "\"action=mode\" first; unknown actions and objects are logged, false.")
        .method("init", [](Self& self, const char* action) { return self.init(scriptTextOf(action)); },
                "(action): the action for every object of every group, unknown actions logged.")
        .method("recall", [](Self& self, const char* action) { return self.recall(scriptTextOf(action)); },
                "(action): the action for every object of every group, silent on unknown actions.")
        .method("setState", [](Self& self, const char* quest, const char* object, int32_t value) {
                    // The quest is named by the caller, so a script can change records of a quest
                    // other than the current one. The five setters return nothing to the script.
                    self.setState(scriptTextOf(quest), scriptTextOf(object), value);
                },
                "(quest, object, state): sets the object's state in that quest's records.")
        .method("setTag", [](Self& self, const char* quest, const char* object, int32_t value) {
                    self.setTag(scriptTextOf(quest), scriptTextOf(object), value);
                },
                "(quest, object, tag): sets the object's tag.")
        .method("setAction", [](Self& self, const char* quest, const char* object, int32_t value) {
                    // Zero means on here: 0 and 3 both switch the items on, while -1, the value of
                    // a fresh record, switches them off.
                    self.setAction(scriptTextOf(quest), scriptTextOf(object), value);
                },
                "(quest, object, action): sets the object's action and applies it: 0 or more switches the "
                "model's action items (\"model:item\" for one) on, below 0 off.")
        .method("setMode", [](Self& self, const char* quest, const char* object, const char* mode) {
                    self.setMode(scriptTextOf(quest), scriptTextOf(object), scriptTextOf(mode));
                },
                "(quest, object, mode): sets the object's mode (63 characters), which picks action=mode first.")
        .method("setNumber", [](Self& self, const char* quest, const char* object, int32_t index, float value) {
                    // The index counts from 0, unlike the usual Lua table: 2 is the last number
                    // and 3 is already out of range.
                    self.setNumber(scriptTextOf(quest), scriptTextOf(object), index, value);
                },
                "(quest, object, index, number): sets number 0, 1 or 2 of the object; another index is logged.")
        .method("getState", [](Self& self, const char* quest, const char* object) {
                    // The getters take the runtime as non-const, unlike `defined`, because asking
                    // for an object without a record gives a new one with default values. A result
                    // of 0 therefore does not tell a stored 0 from a missing record.
                    return self.objectState(scriptTextOf(quest), scriptTextOf(object)).state;
                },
                "(quest, object): the object's state (0 for a new record).")
        .method("getTag", [](Self& self, const char* quest, const char* object) {
                    return self.objectState(scriptTextOf(quest), scriptTextOf(object)).tag;
                },
                "(quest, object): the object's tag (0 for a new record).")
        .method("getAction", [](Self& self, const char* quest, const char* object) {
                    // Scripts must compare the result with 0: Lua treats both -1 and 0 as true, so
                    // a bare condition can't tell off from on.
                    return self.objectState(scriptTextOf(quest), scriptTextOf(object)).action;
                },
                "(quest, object): the object's action (-1 for a new record).")
        .method("getMode", [](Self& self, const char* quest, const char* object) {
                    // The mode is copied out of its fixed buffer, so the returned text does not
                    // depend on a record that may move when another is inserted.
                    return std::string(self.objectState(scriptTextOf(quest), scriptTextOf(object)).mode);
                },
                "(quest, object): the object's mode (\"\" for a new record).")
        .method("getNumber", [](Self& self, const char* quest, const char* object, int32_t index) {
                    // An index of 3 gives the same 0 as a number that was never set; only the log
                    // tells them apart.
                    return self.getNumber(scriptTextOf(quest), scriptTextOf(object), index);
                },
                "(quest, object, index): number 0, 1 or 2 of the object; another index is logged and gives 0.")
        .method("defined", [](const Self& self, const char* quest, const char* object) {
                    // Ask this before any getter, since a record made by a getter counts as well.
                    return self.defined(scriptTextOf(quest), scriptTextOf(object));
                },
                "(quest, object): true when that quest holds a record of the object; makes none.")
        .method("push", [](Self& self, const char* name, const char* first, const char* second) {
                    // The last 0 is the chain value that starts a group. The stack is last in,
                    // first out, so commands that should run as a, b are pushed as b, a. Pushed
                    // this way each is a group of its own, and `pop_function` then takes a alone.
                    self.stack().push(scriptTextOf(name), scriptTextOf(first), scriptTextOf(second), 0);
                },
                "(name, first, second): pushes a command that starts a group, with the running call's object "
                "and origin. Nothing runs.")
        .method("push_noindex", [](Self& self, const char* name, const char* first, const char* second) {
                    // The chain value 1 ties the command to the entry below. After `push` of a and
                    // `push_noindex` of b and c, `pop_function` moves c, b and a together,
                    // stopping at a because its chain is 0. With no such entry below, it takes the
                    // whole stack.
                    self.stack().push(scriptTextOf(name), scriptTextOf(first), scriptTextOf(second), 1);
                },
                "(name, first, second): pushes a command chained to the one below it.")
        .method("push_function", [](Self& self, const char* name) { return self.stack().pushFunction(scriptTextOf(name)); },
                "(name): puts the backup function back on the stack and deletes it; false when there is none.")
        .method("pop_function", [](Self& self, const char* name) { return self.stack().popFunction(scriptTextOf(name)); },
                "(name): moves the top group of the stack into the backup function of that name, replacing one "
                "of the same name.")
        .method("test", [](const Self& self, const char* name) { return self.stack().hasFunction(scriptTextOf(name)); },
                "(name): true when a backup function of that name exists.")
        .method("add_target", [](Self& self, const char* name) { return self.stack().addTarget(scriptTextOf(name)); },
                "(name): from now on every command the stack runs is recorded into the backup function of that "
                "name. True when the name was added, false when it was there.")
        .method("clear_target", [](Self& self) { self.stack().clearTargets(); }, "Removes every target name.")
        .method("find", [](const Self&, const char*) { return false; }, "(name): always false; does nothing.")
        .note("The one quest runtime, reached through the global quest; scripts make no other.");
    bind::Module(L).global("quest", quests, "The quest runtime: the current quest, its stack and object records.");
}

} // namespace kv
