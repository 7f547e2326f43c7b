/*
 * Turns script requests into quest work: begin selects a context, event and the action methods
 * push its commands, and executeStack runs them later. The stack calls back into runCall, where
 * commands and rule tests alike become Lua calls. Rule tests run at once, while a case is being
 * chosen, so a script can change the current context in the middle of a walk over it. Events and
 * actions are found only in a context built before.
 */
#include "story/QuestLogic.h"

#include "core/log/Logger.h"
#include "story/QuestContext.h"
#include "story/QuestHost.h"

#include <cstdio>
#include <cstring>

namespace kv {

namespace {

constexpr char QUEST_FUNCTION_PREFIX[] = "quest_";
constexpr char QUEST_GLOBAL_COMMAND[] = "quest_cmd";
// Room for the 6 prefix characters, 121 of the call's name and the terminator; snprintf cuts
// longer names.
constexpr size_t QUEST_FUNCTION_CAPACITY = 128;

const char* textOf(const char* text)
{
    return text ? text : "";
}

} // namespace

QuestLogic::QuestLogic() : stack_(*this) {}

QuestLogic::~QuestLogic() = default;

bool QuestLogic::questLogEnabled() const
{
    return host_ && host_->questLogEnabled();
}

bool QuestLogic::questTraceEnabled() const
{
    return (flags_ & FLAG_DEBUG) != 0 && questLogEnabled();
}

void QuestLogic::clear()
{
    current_.clear();
    stack_.clear();
    objectStates_.clear();
}

void QuestLogic::executeStack(bool global)
{
    (void)stack_.execute(global);
}

bool QuestLogic::buildContext(const char* name)
{
    // Without compiled quests the context is emptied, so the previous quest's events and groups
    // can't answer.
    if (!data_) {
        current_.clear();
        return logger().questError("Can't create quest context with name [%s]: NOT found", textOf(name));
    }
    return buildQuestContext(*data_, current_, textOf(name));
}

bool QuestLogic::runCall(const QuestCall& call, bool test, bool global)
{
    char function[QUEST_FUNCTION_CAPACITY];
    // A command "give" becomes "quest_give"; when global, quest_cmd runs with "quest_give" as its
    // argument. The call's own arguments are not passed here: they stand in the stack's current
    // entry, which execute and testRules fill before they call.
    std::snprintf(function, sizeof(function), "%s%s", QUEST_FUNCTION_PREFIX, call.name.c_str());
    bool result = false;
    if (host_) {
        if (test)
            result = host_->scriptTest(function);
        else if (global)
            result = host_->scriptRun(QUEST_GLOBAL_COMMAND, function);
        else
            result = host_->scriptRun(function, nullptr);
    }
    if (questTraceEnabled())
        logger().questInfo("%s> %s(%s,%s,%s)=%s", global ? "QGlobalCall" : "QCall", call.name.c_str(), call.arg(0),
                           call.arg(1), call.arg(2),
                           result ? "TRUE" : "FALSE");
    return result;
}

bool QuestLogic::pushEvent(const char* quest, const QuestEvent& event)
{
    if (questTraceEnabled())
        logger().questInfo("QEVENT> %s:%s()", textOf(quest), event.name.c_str());
    // Goes from last to first because the stack runs from its back: three commands get chain 3, 2,
    // 1 and the first ends on top.
    for (size_t i = event.calls.size(); i-- > 0;) {
        QuestFunctionEntry entry;
        entry.chain = static_cast<int32_t>(i + 1);
        entry.call = event.calls[i];
        entry.origin.assign(event.name.view());
        stack_.pushEntry(entry);
    }
    return true;
}

bool QuestLogic::event(const char* name)
{
    if (questTraceEnabled())
        logger().questInfo("Call quest event [%s]", textOf(name));
    for (const QuestEvent& candidate : current_.events)
        if (candidate.name == textOf(name))
            return pushEvent(current_.name.c_str(), candidate);
    return logger().questError("Q: Error: Unknown event [%s] in quest [%s].", textOf(name), current_.name.c_str());
}

bool QuestLogic::begin(const char* name)
{
    const bool built = buildContext(name);
    if (!built)
        logger().scriptError("Can't select quest [%s]: Quest NOT found", textOf(name));
    // A failed build does not stop here: the table is still applied and the backups still go; only
    // the result tells the caller.
    applyTable(objectStates_.table(name));
    stack_.clearBackups();
    return built;
}

bool QuestLogic::action(const char* object, const char* action)
{
    if (questTraceEnabled())
        logger().questInfo("Recall action [%s] for object [%s]", textOf(action), textOf(object));
    return runGroups(textOf(object), textOf(action), true, true);
}

bool QuestLogic::init(const char* action)
{
    if (questTraceEnabled())
        logger().questInfo("Recall action [%s] for all objects", textOf(action));
    return runGroups(nullptr, textOf(action), true, false);
}

bool QuestLogic::recall(const char* action)
{
    if (questTraceEnabled())
        logger().questInfo("Do action [%s] for all possible objects", textOf(action));
    return runGroups(nullptr, textOf(action), false, false);
}

bool QuestLogic::runGroups(const char* object, const char* action, bool report, bool firstOnly)
{
    // A rule test's script may select another quest; each group runs from a
    // copy of its own, and the walk re-reads the context's size.
    const QuestLongName quest = current_.name;
    bool any = false;
    for (size_t i = current_.objectActions.size(); i-- > 0;) {
        // If test scripts run at index 4 leave a context of 2 groups, indexes 3 and 2 are skipped
        // and the walk goes on at 1, in the new context.
        if (i >= current_.objectActions.size())
            continue;
        const QuestObjectAction group = current_.objectActions[i];
        if (runObjectAction(group, quest.c_str(), action, object, report)) {
            any = true;
            if (firstOnly)
                return true;
        }
    }
    if (any)
        return true;
    // With no object and report false a group's result is true, so recall gets here only when no
    // group ran.
    logger().warning("Q: Error:  Unknown object [%s] in quest [%s].", object ? object : "", current_.name.c_str());
    return false;
}

} // namespace kv
