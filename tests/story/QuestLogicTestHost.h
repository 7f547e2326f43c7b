// A recording stand-in for the game behind the quest runtime: script
// functions given as C++ callbacks (a name without one does not exist),
// models with named action items, and a log of every call in order. Plus
// helpers that build quest contexts in memory.
#pragma once

#include "core/log/Logger.h"
#include "story/QuestHost.h"
#include "story/QuestLogic.h"

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace kv::test {

class FakeActionItems final : public QuestActionItems {
public:
    explicit FakeActionItems(std::vector<std::string> sortedNames = {})
        : names(std::move(sortedNames)), enabled(names.size(), true)
    {
    }
    int32_t count() const override { return static_cast<int32_t>(names.size()); }
    const char* name(int32_t index) const override { return names[static_cast<size_t>(index)].c_str(); }
    void setEnabled(int32_t index, bool on) override { enabled[static_cast<size_t>(index)] = on; }

    // "a+ b- handle+": each item and its bit.
    std::string shown() const
    {
        std::string text;
        for (size_t i = 0; i < names.size(); ++i)
            text += (i ? " " : "") + names[i] + (enabled[i] ? "+" : "-");
        return text;
    }
    void setAll(bool on) { enabled.assign(names.size(), on); }

    std::vector<std::string> names;
    std::vector<bool> enabled;
};

class RecordingQuestHost final : public QuestHost {
public:
    bool scriptTest(const char* function) override
    {
        calls.push_back(std::string("test ") + function);
        if (blocked)
            return true;
        const auto found = functions.find(function);
        return found != functions.end() && found->second();
    }
    bool scriptRun(const char* function, const char* argument) override
    {
        calls.push_back(std::string("run ") + function + (argument ? std::string("(") + argument + ")" : ""));
        if (blocked)
            return true;
        const auto found = functions.find(function);
        if (found == functions.end())
            return false;
        (void)found->second();
        return true;
    }
    bool questLogEnabled() const override { return questLog; }
    QuestActionItems* actionItems(const char* model) override
    {
        const auto found = models.find(model);
        return found == models.end() ? nullptr : &found->second;
    }

    // A function answering `result`.
    void define(const std::string& name, bool result = true)
    {
        functions[name] = [result] { return result; };
    }

    std::map<std::string, std::function<bool()>> functions;
    std::map<std::string, FakeActionItems> models;
    std::vector<std::string> calls;
    bool blocked = false;
    bool questLog = false;
};

// The runtime over a recording host, with a logger of its own.
struct QuestLogicFixture {
    QuestLogicFixture() { logic.setHost(&host); }

    std::vector<std::string> logSince(int32_t first)
    {
        std::vector<std::string> texts;
        for (int32_t i = first; i < log->recordCount(); ++i)
            texts.push_back(log->record(i).text);
        return texts;
    }
    int32_t mark() { return log->recordCount(); }
    // The names of the stack's entries, top first.
    std::vector<std::string> stackNames() const
    {
        std::vector<std::string> names;
        const auto& entries = logic.stack().entries();
        for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
            names.push_back(entry->call.name.c_str());
        return names;
    }

    ScopedLogger log;
    RecordingQuestHost host;
    QuestLogic logic;
};

inline QuestCall logicCall(const std::string& name, const std::string& a1 = "", const std::string& a2 = "",
                           const std::string& a3 = "")
{
    QuestCall call;
    call.name.assign(name);
    call.args = {a1, a2, a3};
    return call;
}

inline std::vector<QuestCall> logicCalls(std::initializer_list<const char*> names)
{
    std::vector<QuestCall> calls;
    for (const char* name : names)
        calls.push_back(logicCall(name));
    return calls;
}

// A case: its rule lines as lists of test names, then its commands.
inline QuestCase logicCase(const std::string& name, const std::vector<std::vector<const char*>>& lines,
                           std::initializer_list<const char*> commands)
{
    QuestCase result;
    result.name.assign(name);
    for (const auto& line : lines) {
        QuestRuleLine rule;
        for (const char* test : line)
            rule.tests.push_back(logicCall(test));
        result.rules.push_back(rule);
    }
    result.commands = logicCalls(commands);
    return result;
}

// A group; objects and actions are given sorted.
inline QuestObjectAction logicGroup(std::initializer_list<const char*> objects, std::vector<QuestAction> actions)
{
    QuestObjectAction group;
    for (const char* object : objects) {
        QuestLongName name;
        name.assign(object);
        group.objects.push_back(name);
    }
    group.actions = std::move(actions);
    return group;
}

inline QuestAction logicAction(const std::string& name, std::vector<QuestCase> cases)
{
    QuestAction action;
    action.name.assign(name);
    action.cases = std::move(cases);
    return action;
}

} // namespace kv::test
