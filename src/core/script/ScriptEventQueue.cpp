/*
 * Keeps posted events in a vector, oldest first: copies join at the back and leave from the front.
 */
#include "core/script/ScriptEventQueue.h"

#include "core/container/GrowthRule.h"

#include <new>
#include <utility>

namespace kv {

bool ScriptEventQueue::append(const ScriptEvent& event)
{
    ScriptEvent copy;
    if (!copy.assign(event))
        return false;
    try {
        // The copy and the room for it are ready before the queue changes.
        reserveOneMore(events_);
    } catch (const std::bad_alloc&) {
        return false;
    }
    events_.push_back(std::move(copy));
    return true;
}

bool ScriptEventQueue::takeFirst(ScriptEvent& event)
{
    if (events_.empty())
        return false;
    event = std::move(events_.front());
    events_.erase(events_.begin());
    return true;
}

void ScriptEventQueue::clear()
{
    // The swap gives up the capacity too, which the vector's own clear would keep.
    std::vector<ScriptEvent>().swap(events_);
}

} // namespace kv
