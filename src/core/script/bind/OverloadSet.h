// All C++ callables bound under one Lua name, and the lua_CFunction that
// chooses and calls one of them.
//
// The choice is made by the number and the Lua types of the arguments: every
// candidate whose parameter count equals the argument count and whose
// parameters accept the arguments is scored, and the lowest score wins (the
// first registered on a tie). No candidate: the cast-failure callback runs and
// the script gets an error that lists the candidates.
#pragma once

#include "core/script/bind/Callable.h"

#include <cstdint>
#include <lua.hpp>
#include <memory>
#include <string>
#include <vector>

namespace kv::bind {

class Binding;

class OverloadSet {
public:
    // `firstArgument` is 2 for constructors, which Lua calls through __call
    // with the class table in front of the arguments.
    OverloadSet(Binding& binding, std::string name, int32_t firstArgument);

    void add(std::unique_ptr<Callable> callable);
    const std::string& name() const { return name_; }
    Binding& binding() { return binding_; }
    // The first candidate; the one of a set that has a single candidate.
    const Callable& first() const { return *candidates_.front(); }
    // Every candidate, in the order they were added.
    const std::vector<std::unique_ptr<Callable>>& candidates() const { return candidates_; }

    // Pushes the Lua function that calls this set. A single candidate taking
    // its arguments from the first is called by its own function, skipping
    // the choice; so a set that gains candidates must be pushed again.
    void pushFunction(lua_State* L);

    // The number of results, or CALL_FAILED with the error text in the binding.
    // Raises nothing and lets no exception out.
    int32_t dispatch(lua_State* L) noexcept;

    // Runs the cast-failure callback with a text listing the candidates;
    // CALL_FAILED.
    int32_t reportNoMatch(lua_State* L, int32_t count) noexcept;

private:
    static int trampoline(lua_State* L);
    const Callable* bestCandidate(lua_State* L, int32_t count) const;

    Binding& binding_;
    std::string name_;
    int32_t firstArgument_;
    std::vector<std::unique_ptr<Callable>> candidates_;
};

// Raises the binding's error text as a Lua error, prefixed with the script
// position. Only for lua_CFunction frames that hold no C++ object.
int raiseBindingError(lua_State* L, const Binding& binding);

} // namespace kv::bind
