// The queue of script events, in order of posting. The message pump empties it
// after each frame (ScriptEngine::dispatchEvents); the queued events own
// copies of what was posted.
#pragma once

#include "core/script/ScriptEvent.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv {

class ScriptEventQueue {
public:
    // Appends a copy of the event; false (nothing queued) when memory ran out.
    [[nodiscard]] bool append(const ScriptEvent& event);
    // Moves the first event out into `event`; false when the queue is empty.
    bool takeFirst(ScriptEvent& event);
    // Releases every event and frees the queue.
    void clear();

    int32_t count() const { return static_cast<int32_t>(events_.size()); }
    // The queued event at `index` (0 is the next to run), 0..count()-1.
    const ScriptEvent& at(int32_t index) const { return events_[static_cast<size_t>(index)]; }
    bool empty() const { return events_.empty(); }
    size_t capacity() const { return events_.capacity(); }

private:
    std::vector<ScriptEvent> events_;
};

} // namespace kv
