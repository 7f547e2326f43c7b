// What the quest runtime asks of the game: its script calls, whether the
// quest log is on, and the action items of the current scene's models. The
// story layer sees neither scenes nor models; the game implements this.
#pragma once

#include <cstdint>

namespace kv {

// The action items of one placed model, in their stored (name) order.
class QuestActionItems {
public:
    virtual ~QuestActionItems() = default;
    virtual int32_t count() const = 0;
    virtual const char* name(int32_t index) const = 0;
    // Sets (true) or clears the bit that lets the item take part in the
    // model's action handling.
    virtual void setEnabled(int32_t index, bool on) = 0;
};

class QuestHost {
public:
    virtual ~QuestHost() = default;
    // The global Lua function `function` called for a boolean; false when it
    // does not exist. Passes unrun while script calls are blocked.
    virtual bool scriptTest(const char* function) = 0;
    // The global Lua function `function` called with one text argument or
    // none; false only when it does not exist. Counts as run while script
    // calls are blocked.
    virtual bool scriptRun(const char* function, const char* argument) = 0;
    // The engine's quest_log debug bit.
    virtual bool questLogEnabled() const = 0;
    // The refreshed action items of the current scene's model `model`, or
    // null without a scene or such a model. Valid until the next call.
    virtual QuestActionItems* actionItems(const char* model) = 0;
};

} // namespace kv
