/*
 * Finds a quest's parts by name, objects and actions by binary search and events by a scan from
 * the front.
 */
#include "story/QuestDefinition.h"

#include <algorithm>

namespace kv {
namespace {

// `list` must be sorted ascending by string_view order. Looking for "b" in "a", "c" stops at index
// 1, where the names differ, and gives -1.
template <typename List, typename NameOf>
int32_t binaryFind(const List& list, std::string_view name, NameOf nameOf)
{
    const auto at = std::lower_bound(list.begin(), list.end(), name,
        [&](const auto& element, std::string_view key) { return nameOf(element).compare(key) < 0; });
    if (at == list.end() || nameOf(*at) != name)
        return -1;
    return static_cast<int32_t>(at - list.begin());
}

} // namespace

int32_t QuestObjectAction::findObject(std::string_view object) const
{
    return binaryFind(objects, object, [](const QuestLongName& name) { return name.view(); });
}

int32_t QuestObjectAction::findAction(std::string_view action) const
{
    return binaryFind(actions, action, [](const QuestAction& a) { return a.name.view(); });
}

// The name is left as it was.
void QuestDefinition::clear()
{
    events.clear();
    events.shrink_to_fit();
    objectActions.clear();
    objectActions.shrink_to_fit();
}

const QuestEvent* QuestDefinition::findEvent(std::string_view event) const
{
    // A context joins the events of several quests, so no order can be assumed; of equal names the
    // first wins.
    for (const QuestEvent& e : events)
        if (e.name == event)
            return &e;
    return nullptr;
}

} // namespace kv
