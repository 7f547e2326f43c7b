// A C++ callable with a fixed parameter list, bound for Lua.
//
// F is called with the unwrapped parameters A...; its result R goes back
// through ResultTraits. Everything that can fail (conversions, the call, the
// result) happens inside invoke(), which catches every C++ exception and
// reports it as CALL_FAILED, so nothing propagates into Lua.
#pragma once

#include "core/script/bind/ArgTraits.h"
#include "core/script/bind/Callable.h"
#include "core/script/bind/OverloadSet.h"
#include "core/script/bind/ResultTraits.h"

#include <cstdint>
#include <exception>
#include <lua.hpp>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace kv::bind {

// A may contain parameters that take no Lua argument. ArgOf::CONSUMES tells them apart, and
// counting, matching, fetching and naming have to treat them alike, or the stack index would drift
// from the parameter.
template <typename F, typename R, typename... A>
class BoundCallable final : public Callable {
public:
    // Two consuming parameters and one that is not give 2; the leading 0 makes an empty list give
    // 0.
    static constexpr int32_t ARITY = (0 + ... + (ArgOf<A>::CONSUMES ? 1 : 0));

    explicit BoundCallable(F function) : function_(std::move(function)) {}

    int32_t match([[maybe_unused]] lua_State* L, [[maybe_unused]] const Binding& binding, int32_t first,
                  int32_t count) const override
    {
        if (count != ARITY)
            return NO_MATCH;
        [[maybe_unused]] int index = first;
        int32_t total = 0;
        // The && fold runs left to right and stops at the first misfit. Costs of 0 and 2 make a
        // total of 2.
        const bool fits = (matchOne<A>(L, binding, index, total) && ...);
        return fits ? total : NO_MATCH;
    }

    int32_t invoke(lua_State* L, int32_t first, int32_t count, Binding& binding,
                   const std::string& name) const override
    {
        // The direct trampoline gets here without calling match, so the count is checked again.
        if (count != ARITY)
            return CALL_NO_MATCH;
        try {
            // The holders outlive the C++ call and the push of its result, so whatever unwrap
            // refers to inside them is still there.
            std::tuple<typename ArgOf<A>::Holder...> holders{};
            int index = first;
            int failedAt = 0;
            FetchStatus status = FETCH_OK;
            fetchAll(L, binding, holders, index, status, failedAt, std::index_sequence_for<A...>{});
            if (status == FETCH_NO_MATCH)
                return CALL_NO_MATCH;
            // The stack index becomes a position counted from 1: with first 2, a failure at index
            // 3 is argument 2.
            if (status != FETCH_OK)
                return refuseArgument(L, binding, name, status, failedAt - first + 1);
            return call(L, binding, name, holders, std::index_sequence_for<A...>{});
        } catch (const std::exception& failure) {
            return binding.runtimeError(L, name + ": " + failure.what());
        } catch (...) {
            return binding.runtimeError(L, name + ": unknown C++ exception");
        }
    }

    std::string signature(const Binding& binding) const override
    {
        std::string names;
        for (const std::string& type : parameterTypes(binding))
            names += (names.empty() ? "" : ", ") + type;
        return "(" + names + ")";
    }

    std::vector<std::string> parameterTypes([[maybe_unused]] const Binding& binding) const override
    {
        std::vector<std::string> types;
        (appendName<A>(types, binding), ...);
        return types;
    }

    std::string resultType(const Binding& binding) const override { return resultTypeName<R>(binding); }

    // Each instantiation has its own trampoline, so the address alone selects the callable's type.
    lua_CFunction directFunction() const override { return &BoundCallable::directTrampoline; }

private:
    // The Lua function of a set with this callable alone. No C++ object lives
    // in this frame: lua_error leaves it by longjmp.
    static int directTrampoline(lua_State* L)
    {
        auto* set = static_cast<OverloadSet*>(lua_touserdata(L, lua_upvalueindex(1)));
        // The cast needs the set's first callable to be of this very type, the one whose
        // directFunction returned this trampoline.
        const int32_t results = static_cast<const BoundCallable&>(set->first()).callDirect(L, *set);
        if (results >= 0)
            return results;
        // By now callDirect has returned and its C++ objects are destroyed, so the jump skips no
        // destructor.
        return raiseBindingError(L, set->binding());
    }

    int32_t callDirect(lua_State* L, OverloadSet& set) const noexcept
    {
        // Declared outside the try block, so the count also covers the catch handler.
        NativeScope native(set.binding());
        try {
            const int32_t count = lua_gettop(L);
            // The qualified name bypasses virtual dispatch, since the type is already known.
            const int32_t results = BoundCallable::invoke(L, 1, count, set.binding(), set.name());
            // CALL_FAILED passes through unchanged, as its text is already recorded; only a misfit
            // still needs its message.
            return results != CALL_NO_MATCH ? results : set.reportNoMatch(L, count);
        } catch (...) {
            return set.binding().runtimeError(L, std::string()); // memory ran out while reporting
        }
    }

    // Called only for a failure other than FETCH_NO_MATCH, so whatever is not FETCH_GONE is
    // reported as the NUL case.
    static int32_t refuseArgument(lua_State* L, Binding& binding, const std::string& name, FetchStatus status,
                                  int argument)
    {
        const std::string which = "argument " + std::to_string(argument);
        if (status == FETCH_GONE)
            return binding.runtimeError(L, name + ": the object of " + which + " no longer exists");
        return binding.runtimeError(L, name + ": " + which +
                                           " holds a NUL byte, so a C text would take only part of it");
    }

    template <typename X>
    static void appendName(std::vector<std::string>& types, [[maybe_unused]] const Binding& binding)
    {
        if constexpr (ArgOf<X>::CONSUMES)
            types.push_back(ArgOf<X>::name(binding));
    }

    template <typename X>
    static bool matchOne(lua_State* L, const Binding& binding, int& index, int32_t& total)
    {
        if constexpr (!ArgOf<X>::CONSUMES) {
            return true;
        } else {
            const int32_t cost = ArgOf<X>::match(L, binding, index++);
            // A misfit adds its -1 here too, which does no harm because match then drops the
            // total.
            total += cost;
            return cost != NO_MATCH;
        }
    }

    template <typename X, typename Holder>
    static void fetchOne(lua_State* L, const Binding& binding, Holder& holder, int& index, FetchStatus& status,
                         int& failedAt)
    {
        // The comma fold in fetchAll cannot stop early, so later parameters return here, and
        // status and failedAt keep describing the leftmost failure.
        if (status != FETCH_OK)
            return;
        const int at = index;
        // A parameter that consumes nothing is fetched as well, but index stays put for the next
        // one.
        status = ArgOf<X>::fetch(L, binding, at, holder);
        if (status != FETCH_OK)
            failedAt = at;
        if constexpr (ArgOf<X>::CONSUMES)
            ++index;
    }

    template <typename Holders, size_t... I>
    static void fetchAll([[maybe_unused]] lua_State* L, [[maybe_unused]] const Binding& binding,
                         [[maybe_unused]] Holders& holders, int& index, FetchStatus& status, int& failedAt,
                         std::index_sequence<I...>)
    {
        (fetchOne<A>(L, binding, std::get<I>(holders), index, status, failedAt), ...);
    }

    template <typename Holders, size_t... I>
    int32_t call([[maybe_unused]] lua_State* L, [[maybe_unused]] Binding& binding,
                 [[maybe_unused]] const std::string& name, [[maybe_unused]] Holders& holders,
                 std::index_sequence<I...>) const
    {
        if constexpr (std::is_void_v<R>) {
            function_(ArgOf<A>::unwrap(std::get<I>(holders))...);
            return 0;
        } else {
            return ResultTraits<R>::push(L, binding, function_(ArgOf<A>::unwrap(std::get<I>(holders))...), name);
        }
    }

    // F must be callable when const, since invoke is a const member; a mutable lambda does not
    // compile.
    F function_;
};

} // namespace kv::bind
