// Stand-in until the story subsystem is built: a quest runtime with no quest
// definition and an empty quest stack.
#pragma once

#include "core/container/NamedList.h"
#include "story/QuestObjectState.h"

#include <cstdint>

namespace kv {

class DataStream;

class QuestLogic {
public:
    [[nodiscard]] int32_t write(DataStream& out) const;
    [[nodiscard]] int32_t read(DataStream& in);
    // Frees the current definition and the runtime tables.
    void clear() {}
    // Runs the pushed quest functions; last step of every frame.
    void executeStack(bool global);
    // Bit 0x8 of the runtime's flags.
    bool global() const { return false; }

    // The current quest's record of `object`, made with the defaults (action
    // -1) at its sorted place on first use. Screen actions read its action.
    QuestObjectState& currentObjectState(const char* object);

private:
    NamedListTable<QuestObjectState> objectStates_;
    char currentName_[NAME_CAPACITY] = {};
};

} // namespace kv
