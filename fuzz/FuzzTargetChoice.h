// Which target the one fuzz executable runs: chosen once at start from the
// name it was started by (fuzz_<target>, a link to it), read by the entry
// point and the mutator.
#pragma once

#include "targets/FuzzTargets.h"

#include <string_view>

namespace kv::fuzz {

// "fuzz_ogg_sound" and "/any/folder/fuzz_ogg_sound" give "ogg_sound"; a name
// without the prefix gives an empty name, which no target has.
inline std::string_view targetNameOfProgram(std::string_view program)
{
    const size_t slash = program.find_last_of('/');
    const std::string_view base = slash == std::string_view::npos ? program : program.substr(slash + 1);
    constexpr std::string_view PREFIX = "fuzz_";
    return base.substr(0, PREFIX.size()) == PREFIX ? base.substr(PREFIX.size()) : std::string_view();
}

inline const FuzzTarget*& chosenTargetSlot()
{
    static const FuzzTarget* chosen = nullptr;
    return chosen;
}

inline void chooseTarget(const FuzzTarget& target) { chosenTargetSlot() = &target; }
inline const FuzzTarget* chosenTarget() { return chosenTargetSlot(); }

} // namespace kv::fuzz
