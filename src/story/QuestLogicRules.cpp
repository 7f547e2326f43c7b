// Object actions: the mode-specific action first, then the plain one; the
// first case whose rule lines pass has its commands pushed.
#include "story/QuestLogic.h"

#include "core/container/NamedList.h"
#include "core/log/Logger.h"

#include <cstdio>
#include <cstring>

namespace kv {

namespace {

void listActions(const QuestObjectAction& group)
{
    const auto count = static_cast<int32_t>(group.actions.size());
    for (int32_t i = 0; i < count; ++i)
        logger().warning("%i/%i)\t\t%30s", i, count, group.actions[static_cast<size_t>(i)].name.c_str());
}

} // namespace

// Picks an action for each wanted object and leaves the choice of case to runCases. False means
// that the group lacks the named object or, with report set, that some object had no matching
// action; other objects of the group may still have had commands pushed.
bool QuestLogic::runObjectAction(const QuestObjectAction& group, const char* quest, const char* action,
                                 const char* object, bool report)
{
    char wantedObject[NAME_CAPACITY] = {};
    if (object) {
        copyString128(wantedObject, object);
        // Leaves before any record is made, so runGroups can try the next group without a trace of
        // this one.
        if (group.findObject(wantedObject) < 0)
            return false;
    }
    bool result = true;
    const size_t objectCount = group.objects.size();
    for (size_t i = 0; i < objectCount; ++i) {
        const char* name = object ? wantedObject : group.objects[i].c_str();
        const QuestObjectState& state = objectState(quest, name);
        char key[NAME_CAPACITY];
        // For action "open" and mode "locked" the key is "open=locked", and plain "open" is tried
        // only when that is absent. An empty mode gives "open=", which falls back the same way.
        // The mode is read anew for each object, so scripts run by an earlier object's tests can
        // change what a later one does.
        std::snprintf(key, sizeof(key), "%s=%s", action, state.mode);
        int32_t found = group.findAction(key);
        if (found < 0)
            found = group.findAction(action);
        // The result of runCases is dropped: an action whose cases all fail still counts as
        // handled.
        if (found >= 0) {
            const QuestAction& chosen = group.actions[static_cast<size_t>(found)];
            if (questTraceEnabled())
                logger().questInfo("----------------------------- OBJECT [%s] ---------Call action [%s]", name,
                                   chosen.name.c_str());
            (void)runCases(chosen, name);
        } else if (report) {
            if (object) {
                logger().warning("ERROR: Unknown quest action [%s] for object [%s]. Possible actions is:", action,
                                 name);
            } else {
                logger().warning("ERROR: Unknown quest action [%s] for objects:", action);
                const auto count = static_cast<int32_t>(objectCount);
                for (int32_t o = 0; o < count; ++o)
                    logger().warning("%i/%i)\t\t%30s", o, count, group.objects[static_cast<size_t>(o)].c_str());
                logger().warning("Possible actions is:");
            }
            listActions(group);
            result = false;
        }
        if (object)
            break;
    }
    return result;
}

// Tries the cases in priority order and stops at the first that applies, so the tests of later
// cases do not run. True even when no case applies and nothing is pushed.
bool QuestLogic::runCases(const QuestAction& action, const char* object)
{
    const auto count = static_cast<int32_t>(action.cases.size());
    for (int32_t i = 0; i < count; ++i) {
        const QuestCase& candidate = action.cases[static_cast<size_t>(i)];
        if (!testRules(candidate, object, action.name.c_str(), i))
            continue;
        if (questTraceEnabled())
            logger().questInfo("ACTION [%s] ->CASE [%s]%i", action.name.c_str(), candidate.name.c_str(), i);
        return pushCase(candidate, object, action.name.c_str());
    }
    return true;
}

bool QuestLogic::testRules(const QuestCase& questCase, const char* object, const char* action, int32_t caseIndex)
{
    const auto lineCount = static_cast<int32_t>(questCase.rules.size());
    for (int32_t line = 0; line < lineCount; ++line) {
        bool passes = true;
        for (const QuestCall& test : questCase.rules[static_cast<size_t>(line)].tests) {
            // runCall hands Lua only a function name, so the object, the action and the test's
            // arguments are put in the current entry before each test. This overwrites the entry
            // of a command that is running, which is why execute keeps its own copy of the call.
            QuestFunctionEntry& current = stack_.current();
            current.chain = 0;
            current.call = test;
            current.object.assign(listNameView(object));
            current.origin.assign(listNameView(action));
            if (!runCall(test, true, false)) {
                // One failed test ends its line. With lines (a, b) and (c), a false "a" skips "b"
                // and goes on to "c".
                passes = false;
                break;
            }
        }
        if (passes) {
            if (questTraceEnabled())
                logger().questInfo("USE RULE [OR] line %i in [%s]%i case", line, questCase.name.c_str(), caseIndex);
            return true;
        }
    }
    return false;
}

bool QuestLogic::pushCase(const QuestCase& questCase, const char* object, const char* action)
{
    if (questTraceEnabled())
        logger().questInfo("RUN CASE [%s]", questCase.name.c_str());
    // Reversed so that the first command is on top and runs first: commands A, B, C are pushed as
    // C, B, A with chain 3, 2, 1. A case without commands pushes nothing and still counts as
    // chosen.
    for (size_t i = questCase.commands.size(); i-- > 0;) {
        QuestFunctionEntry entry;
        entry.chain = static_cast<int32_t>(i + 1);
        entry.call = questCase.commands[i];
        entry.object.assign(listNameView(object));
        entry.origin.assign(listNameView(action));
        stack_.pushEntry(entry);
    }
    return true;
}

} // namespace kv
