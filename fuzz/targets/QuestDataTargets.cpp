// Quest files: the ".quest" reader, then contexts built from what it read
// as the runtime builds them (the first quest's name, "shared", a name of
// none) and looked through as the runtime looks: events from the front,
// each group's sorted objects and actions by binary search.
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "kvquest/QuestFileWriter.h"
#include "kvquest/QuestSource.h"
#include "story/KvQuestData.h"
#include "story/QuestContext.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace kv::fuzz {
namespace {

// Two quests and a shared one: events with arguments, a group of two objects
// with a mode action, cases with and without rule lines.
constexpr const char* FUZZ_QUEST_SOURCE = R"(
quest lighthouse
  event start
    command var_set "visited" "1"
    command call
    command speak "keeper" "hello" "third"
  objects door door:handle
    action open=locked
      case locked
        rule state_test "0"; mode_test "locked"
        command sound_play "click"
      case never
    action open
      case opens
        rule
        command state_set "1"
quest shared
  event greet
    command speak "keeper"
  objects bell
quest cellar
)";

template <typename List, typename NameOf>
bool sortedByName(const List& list, NameOf nameOf)
{
    return std::is_sorted(list.begin(), list.end(),
                          [&](const auto& a, const auto& b) { return nameOf(a).compare(nameOf(b)) < 0; });
}

void walkContext(const QuestDefinition& context)
{
    for (const QuestEvent& event : context.events)
        if (!context.findEvent(event.name.view()))
            __builtin_trap();
    for (const QuestObjectAction& group : context.objectActions) {
        if (sortedByName(group.objects, [](const QuestLongName& n) { return n.view(); }))
            for (const QuestLongName& object : group.objects)
                if (group.findObject(object.view()) < 0)
                    __builtin_trap();
        if (sortedByName(group.actions, [](const QuestAction& a) { return a.name.view(); }))
            for (const QuestAction& action : group.actions)
                if (group.findAction(action.name.view()) < 0)
                    __builtin_trap();
        for (const QuestAction& action : group.actions)
            for (const QuestCase& c : action.cases)
                for (const QuestRuleLine& line : c.rules)
                    for (const QuestCall& test : line.tests)
                        if (test.name.view().size() > QuestShortName::MAX_LENGTH)
                            __builtin_trap();
    }
}

} // namespace

void fuzzQuestFile(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    std::unique_ptr<KvQuestData> data;
    if (KvQuestData::create(stream, data) < 0 || !data)
        return;
    std::vector<std::string> names = {"shared", "nowhere"};
    if (!data->quests.empty())
        names.emplace_back(data->quests.front().name.view());
    for (const std::string& name : names) {
        QuestDefinition context;
        (void)addQuestsToContext(context, *data, name);
        walkContext(context);
        context.clear();
    }
}

int32_t writeQuestSeed(DataStream& out)
{
    tools::QuestFileFields file;
    std::string error;
    std::vector<std::string> warnings;
    return tools::parseQuestSource(FUZZ_QUEST_SOURCE, file, error, warnings) ? tools::writeQuestFile(out, file) : -1;
}

} // namespace kv::fuzz
