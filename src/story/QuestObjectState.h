// One quest's record of one object: its mode, state, tag and the action
// value that switches the named model's action items on (0 or more) or off.
// Names are fixed buffers compared byte by byte; records move as raw bytes.
#pragma once

#include <cstdint>

namespace kv {

struct QuestObjectState {
    static constexpr int32_t OBJECT_CAPACITY = 128;
    static constexpr int32_t MODE_CAPACITY = 64;

    char object[OBJECT_CAPACITY] = {};
    char mode[MODE_CAPACITY] = {};
    int32_t state = 0;
    int32_t tag = 0;
    int32_t action = -1;
    float number[3] = {};
};

} // namespace kv
