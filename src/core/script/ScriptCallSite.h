// Where a script call stands, printed before some error messages
// (ScriptEngine::printCallInfo). Nothing fills it yet, so it prints empty.
#pragma once

#include <cstdint>

namespace kv {

struct ScriptCallSite {
    static constexpr int32_t TEXT_CAPACITY = 1024;

    uint8_t flags[2] = {};
    char source[TEXT_CAPACITY] = {};
    char function[TEXT_CAPACITY] = {};
    char message[TEXT_CAPACITY] = {};
    int32_t line = 0;
};

} // namespace kv
