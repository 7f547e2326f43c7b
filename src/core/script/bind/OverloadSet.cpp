/*
 * Routes a Lua call to one of several C++ callables bound under the same name. The trampoline
 * recovers the set from its upvalue, dispatch picks a candidate and invokes it, and a failure
 * comes back as a negative count with the text stored in the Binding. Only then, with dispatch's
 * C++ objects destroyed, is the Lua error raised.
 */
#include "core/script/bind/OverloadSet.h"

#include "core/script/bind/Binding.h"
#include "core/script/bind/ObjectHeader.h"

#include <utility>

namespace kv::bind {

namespace {

std::string typeNameAt(lua_State* L, int index, const Binding& binding)
{
    // Bound objects are named by their class, as Lua's own type name would be just "userdata".
    if (const ClassRecord* record = classAt(L, index, binding))
        return record->name;
    return lua_typename(L, lua_type(L, index));
}

} // namespace

OverloadSet::OverloadSet(Binding& binding, std::string name, int32_t firstArgument)
    : binding_(binding), name_(std::move(name)), firstArgument_(firstArgument)
{
}

void OverloadSet::add(std::unique_ptr<Callable> callable)
{
    candidates_.push_back(std::move(callable));
}

void OverloadSet::pushFunction(lua_State* L)
{
    const lua_CFunction direct =
        candidates_.size() == 1 && firstArgument_ == 1 ? candidates_.front()->directFunction() : nullptr;
    // The closure holds the bare address of this set, so the set must stay in place for as long as
    // scripts can call the function.
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, direct ? direct : trampoline, 1);
}

// No C++ object lives in this frame: lua_error leaves it by longjmp.
int OverloadSet::trampoline(lua_State* L)
{
    auto* set = static_cast<OverloadSet*>(lua_touserdata(L, lua_upvalueindex(1)));
    const int32_t results = set->dispatch(L);
    if (results >= 0)
        return results;
    return raiseBindingError(L, set->binding_);
}

int32_t OverloadSet::dispatch(lua_State* L) noexcept
{
    NativeScope native(binding_);
    try {
        // Leaves out what precedes the first argument: a constructor called with its class table
        // and two values has a top of 3, and 3 - 2 + 1 = 2.
        const int32_t count = lua_gettop(L) - firstArgument_ + 1;
        // A lone candidate is not scored; its invoke answers CALL_NO_MATCH itself when the
        // arguments do not fit.
        const Callable* chosen = candidates_.size() == 1 ? candidates_.front().get() : bestCandidate(L, count);
        if (chosen) {
            const int32_t results = chosen->invoke(L, firstArgument_, count, binding_, name_);
            if (results != CALL_NO_MATCH)
                return results;
        }
        return reportNoMatch(L, count);
    } catch (...) {
        return binding_.runtimeError(L, std::string()); // memory ran out while reporting
    }
}

const Callable* OverloadSet::bestCandidate(lua_State* L, int32_t count) const
{
    const Callable* best = nullptr;
    int32_t bestScore = NO_MATCH;
    for (const auto& candidate : candidates_) {
        const int32_t score = candidate->match(L, binding_, firstArgument_, count);
        // The strict comparison keeps the earlier candidate on equal scores.
        if (score != NO_MATCH && (!best || score < bestScore)) {
            best = candidate.get();
            bestScore = score;
        }
    }
    return best;
}

int32_t OverloadSet::reportNoMatch(lua_State* L, int32_t count) noexcept
{
    try {
        std::string given;
        for (int32_t i = 0; i < count; ++i)
            given += (i ? ", " : "") + typeNameAt(L, firstArgument_ + i, binding_);
        std::string text = name_ + ": no overload takes (" + given + "); candidates:";
        for (size_t i = 0; i < candidates_.size(); ++i)
            text += (i ? ", " : " ") + name_ + candidates_[i]->signature(binding_);
        return binding_.castFailed(L, std::move(text));
    } catch (...) {
        // Building the list can itself run out of memory; the failure is then still reported, with
        // an empty text.
        return binding_.castFailed(L, std::string());
    }
}

int raiseBindingError(lua_State* L, const Binding& binding)
{
    // A reference, not a copy: lua_error jumps out of this frame without running destructors.
    const std::string& text = binding.errorText();
    luaL_where(L, 1);
    lua_pushlstring(L, text.data(), text.size());
    lua_concat(L, 2);
    return lua_error(L);
}

} // namespace kv::bind
