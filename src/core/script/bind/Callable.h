// One bound C++ callable (function, method, constructor, property accessor)
// as the dispatcher sees it.
//
// `invoke` reads the Lua arguments, calls the C++ code and pushes the result.
// It never raises a Lua error: failures come back as CALL_NO_MATCH (the
// arguments do not fit; nothing was called) or CALL_FAILED (the error text is
// in the Binding), so that every C++ object of the call is destroyed before
// the trampoline raises the error.
#pragma once

#include <cstdint>
#include <lua.hpp>
#include <string>
#include <vector>

namespace kv::bind {

class Binding;

inline constexpr int32_t NO_MATCH = -1;
inline constexpr int32_t CALL_NO_MATCH = -1;
inline constexpr int32_t CALL_FAILED = -2;

class Callable {
public:
    virtual ~Callable() = default;

    // The cost of converting the `count` arguments from `first` on (0 is
    // exact, each base-class step adds 1), or NO_MATCH.
    virtual int32_t match(lua_State* L, const Binding& binding, int32_t first, int32_t count) const = 0;

    // The number of results pushed, CALL_NO_MATCH or CALL_FAILED. `name` names
    // the callable in error texts.
    virtual int32_t invoke(lua_State* L, int32_t first, int32_t count, Binding& binding,
                           const std::string& name) const = 0;

    // The Lua-side parameter list, such as "(Color, number)", for messages.
    virtual std::string signature(const Binding& binding) const = 0;
    // The same list as type names, one per Lua argument.
    virtual std::vector<std::string> parameterTypes(const Binding& binding) const = 0;
    // The Lua-side type of the result ("number", "string", "boolean", a class
    // name); empty when the callable returns nothing or pushes its own results.
    virtual std::string resultType(const Binding& binding) const = 0;

    // A lua_CFunction that calls this callable alone, without choosing among
    // overloads (its upvalue is the OverloadSet); null when there is none.
    virtual lua_CFunction directFunction() const { return nullptr; }

    // What it does, in one line beside its registration, for the API
    // reference; "" when the registration gave none.
    const std::string& description() const { return description_; }
    void describe(const char* text) { description_ = text ? text : ""; }

private:
    std::string description_;
};

} // namespace kv::bind
