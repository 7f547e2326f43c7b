// A call into the scripts by name: a global Lua function and up to five text
// arguments, with a label used only in messages ("script event" for events
// from the Lua function sendEvent).
//
// It is a named list: the name is the label, the records are the arguments,
// args[0] being the function's name. Texts hold at most 127 characters;
// longer ones are cut.
#pragma once

#include "core/container/NamedList.h"
#include "core/util/StringUtils.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace kv {

struct ScriptEventArg {
    char text[NAME_CAPACITY];
};
static_assert(sizeof(ScriptEventArg) == 128 && std::is_trivially_copyable_v<ScriptEventArg>);

class ScriptEvent {
public:
    ScriptEvent() = default;
    // An event with an empty label calling `functionName` without arguments.
    explicit ScriptEvent(const char* functionName);
    ScriptEvent(ScriptEvent&&) noexcept = default;
    ScriptEvent& operator=(ScriptEvent&&) noexcept = default;
    // Copies allocate, so they are explicit: see assign().
    ScriptEvent(const ScriptEvent&) = delete;
    ScriptEvent& operator=(const ScriptEvent&) = delete;

    // Becomes a copy of `other` (label and every argument); false, leaving
    // this event as it was, when memory ran out.
    [[nodiscard]] bool assign(const ScriptEvent& other);

    const char* label() const { return list_.name; }
    void setLabel(const char* text) { copyString128(list_.name, listNameView(text)); }

    // Appends an argument cut to 127 characters; the array grows by exactly
    // one. False when memory ran out (nothing is added).
    [[nodiscard]] bool addArg(std::string_view text);
    int32_t argCount() const { return list_.items.count(); }
    // The argument at `index`, or null outside 0..argCount()-1.
    const char* arg(int32_t index) const;
    // args[0], or null for an event without arguments.
    const char* functionName() const { return arg(0); }

    // Frees the arguments (the count becomes 0); the label stays.
    void release() { list_.clear(); }

    // "f('a', 'b');" for messages; "NULL" for an event without arguments.
    std::string callText() const;

private:
    NamedList<ScriptEventArg> list_;
};

} // namespace kv
