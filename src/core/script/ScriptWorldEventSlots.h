// The 24 script event slots of the world object (handler names, one per item
// event), as far as the saved game needs them. A stand-in until the world
// script class holds its own event slots.
//
// Stream form: for each slot in order, u16 length, then that many characters.
#pragma once

#include "core/stream/DataStream.h"

#include <array>
#include <cstdint>
#include <string>

namespace kv {

class ScriptWorldEventSlots {
public:
    static constexpr int32_t SLOT_COUNT = 24;

    std::string& operator[](int32_t index) { return slots_[static_cast<size_t>(index)]; }
    const std::string& operator[](int32_t index) const { return slots_[static_cast<size_t>(index)]; }

    // Bytes written, or the first negative result. A name longer than 65,535
    // characters is written cut to that length.
    int32_t write(DataStream& stream) const;
    // Empties all slots, then reads them; bytes read, or negative (the
    // stream's error, or -1 with a logged error for data cut short), stopping
    // at that slot.
    int32_t read(DataStream& stream);

private:
    std::array<std::string, SLOT_COUNT> slots_;
};

} // namespace kv
