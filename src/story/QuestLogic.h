// Stand-in until the story subsystem is built: a quest runtime with no quest
// definition and an empty quest stack.
#pragma once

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
};

} // namespace kv
