// The in-memory model of a quest: named events holding lists of commands,
// and groups of objects with the actions they answer. An action picks the
// first of its cases whose rule lines pass and runs that case's commands.
//
// Lists keep their stored order: events and groups in file order, a group's
// objects and actions sorted ascending by name (unsigned bytes), cases by
// priority, calls in the order they run. Everything is held by value, so a
// copy is a deep copy: a quest context owns what it copied from the resources.
#pragma once

#include "story/QuestCall.h"

#include <string_view>
#include <vector>

namespace kv {

struct QuestEvent {
    QuestShortName name;
    std::vector<QuestCall> calls;
};

// Passes when every test passes; an empty line passes.
struct QuestRuleLine {
    std::vector<QuestCall> tests;
};

// Applies when any rule line passes; a case without lines never applies.
struct QuestCase {
    QuestShortName name;
    std::vector<QuestRuleLine> rules;
    std::vector<QuestCall> commands;
};

// An action name alone ("open"), or with "=" and an object mode ("open=locked").
struct QuestAction {
    QuestShortName name;
    std::vector<QuestCase> cases;
};

struct QuestObjectAction {
    std::vector<QuestLongName> objects;
    std::vector<QuestAction> actions;

    // Binary searches of the sorted lists; -1 when absent.
    int32_t findObject(std::string_view object) const;
    int32_t findAction(std::string_view action) const;
};

struct QuestDefinition {
    QuestLongName name;
    std::vector<QuestEvent> events;
    std::vector<QuestObjectAction> objectActions;

    // Frees the events and object actions; the name stays.
    void clear();
    // The first event of that name, or null.
    const QuestEvent* findEvent(std::string_view event) const;
};

} // namespace kv
