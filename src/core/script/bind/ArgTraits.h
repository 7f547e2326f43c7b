// How a Lua argument becomes a C++ parameter.
//
// Each parameter type has traits with:
// - Holder: what is read from the stack and kept for the call;
// - CONSUMES: whether it takes a Lua argument (lua_State* takes none);
// - match(L, binding, index): 0 for an exact fit, a positive cost for a
//   conversion, NO_MATCH when the value does not fit;
// - fetch(L, binding, index, holder): reads the value (FETCH_NO_MATCH when it
//   does not fit, FETCH_GONE for an object that died, FETCH_CUT for a text a C
//   text parameter cannot hold whole);
// - unwrap(holder): the value handed to the C++ function;
// - name(binding): the Lua-side type name for messages.
// Conversions are strict, as scripts are outside input: a number must be
// representable in an integer parameter, a boolean parameter takes only a
// boolean, an object parameter only an object of that class or a class derived
// from it; a pointer parameter also takes nil. A string parameter takes a
// number at a cost of 1, as Lua's own functions do. A `const char*` parameter
// refuses a text with a NUL byte: the C text would end there, and a name or
// path cut short names something else. Names and paths are therefore taken
// as `const char*`.
#pragma once

#include "core/script/bind/Binding.h"
#include "core/script/bind/Callable.h"
#include "core/script/bind/ClassRecord.h"
#include "core/script/bind/ObjectHeader.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <lua.hpp>
#include <string>
#include <string_view>
#include <type_traits>

namespace kv::bind {

template <typename T, typename Enable = void>
struct ArgTraits {
    static_assert(sizeof(T) == 0, "this parameter type cannot be bound to Lua");
};

// The traits of a parameter as declared (reference and const removed).
template <typename A>
using ArgOf = ArgTraits<std::remove_cv_t<std::remove_reference_t<A>>>;

template <>
struct ArgTraits<bool> {
    using Holder = bool;
    static constexpr bool CONSUMES = true;
    static int32_t match(lua_State* L, const Binding&, int index)
    {
        return lua_type(L, index) == LUA_TBOOLEAN ? 0 : NO_MATCH;
    }
    static FetchStatus fetch(lua_State* L, const Binding&, int index, Holder& out)
    {
        if (lua_type(L, index) != LUA_TBOOLEAN)
            return FETCH_NO_MATCH;
        out = lua_toboolean(L, index) != 0;
        return FETCH_OK;
    }
    static bool unwrap(Holder holder) { return holder; }
    static std::string name(const Binding&) { return "boolean"; }
};

// Integers and enumerations: the number is cut toward zero and must lie in the
// range of the (underlying) integer type.
template <typename T>
struct ArgTraits<T, std::enable_if_t<(std::is_integral_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T>>> {
    using Integer =
        typename std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>, std::type_identity<T>>::type;
    using Holder = T;
    static constexpr bool CONSUMES = true;
    static constexpr double LOWEST = static_cast<double>(std::numeric_limits<Integer>::min());
    static constexpr double BEYOND = 2.0 * static_cast<double>(std::numeric_limits<Integer>::max() / 2 + 1);

    static bool convert(lua_State* L, int index, T& out)
    {
        if (lua_type(L, index) != LUA_TNUMBER)
            return false;
        const double whole = std::trunc(lua_tonumber(L, index));
        if (!(whole >= LOWEST && whole < BEYOND))
            return false;
        out = static_cast<T>(static_cast<Integer>(whole));
        return true;
    }
    static int32_t match(lua_State* L, const Binding&, int index)
    {
        T ignored{};
        return convert(L, index, ignored) ? 0 : NO_MATCH;
    }
    static FetchStatus fetch(lua_State* L, const Binding&, int index, Holder& out)
    {
        return convert(L, index, out) ? FETCH_OK : FETCH_NO_MATCH;
    }
    static T unwrap(Holder holder) { return holder; }
    static std::string name(const Binding&) { return "number"; }
};

template <typename T>
struct ArgTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    using Holder = T;
    static constexpr bool CONSUMES = true;
    static int32_t match(lua_State* L, const Binding&, int index)
    {
        return lua_type(L, index) == LUA_TNUMBER ? 0 : NO_MATCH;
    }
    static FetchStatus fetch(lua_State* L, const Binding&, int index, Holder& out)
    {
        if (lua_type(L, index) != LUA_TNUMBER)
            return FETCH_NO_MATCH;
        const double value = lua_tonumber(L, index);
        // Out of range for a float becomes an infinity, as IEEE arithmetic would
        // give, instead of an undefined conversion.
        if (std::isfinite(value) && std::fabs(value) > static_cast<double>(std::numeric_limits<T>::max()))
            out = value > 0 ? std::numeric_limits<T>::infinity() : -std::numeric_limits<T>::infinity();
        else
            out = static_cast<T>(value);
        return FETCH_OK;
    }
    static T unwrap(Holder holder) { return holder; }
    static std::string name(const Binding&) { return "number"; }
};

// Texts. The pointer and view stay valid while the argument is on the stack,
// which covers the whole call.
inline int32_t matchText(lua_State* L, int index)
{
    const int type = lua_type(L, index);
    return type == LUA_TSTRING ? 0 : type == LUA_TNUMBER ? 1 : NO_MATCH;
}

inline bool fetchText(lua_State* L, int index, std::string_view& out)
{
    if (matchText(L, index) == NO_MATCH)
        return false;
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    out = std::string_view(text, length);
    return true;
}

template <>
struct ArgTraits<const char*> {
    using Holder = const char*;
    static constexpr bool CONSUMES = true;
    static int32_t match(lua_State* L, const Binding&, int index) { return matchText(L, index); }
    static FetchStatus fetch(lua_State* L, const Binding&, int index, Holder& out)
    {
        std::string_view text;
        if (!fetchText(L, index, text))
            return FETCH_NO_MATCH;
        if (text.find('\0') != std::string_view::npos)
            return FETCH_CUT;
        out = text.data();
        return FETCH_OK;
    }
    static const char* unwrap(Holder holder) { return holder; }
    static std::string name(const Binding&) { return "string"; }
};

template <>
struct ArgTraits<std::string_view> {
    using Holder = std::string_view;
    static constexpr bool CONSUMES = true;
    static int32_t match(lua_State* L, const Binding&, int index) { return matchText(L, index); }
    static FetchStatus fetch(lua_State* L, const Binding&, int index, Holder& out)
    {
        return fetchText(L, index, out) ? FETCH_OK : FETCH_NO_MATCH;
    }
    static std::string_view unwrap(Holder holder) { return holder; }
    static std::string name(const Binding&) { return "string"; }
};

template <>
struct ArgTraits<std::string> {
    using Holder = std::string;
    static constexpr bool CONSUMES = true;
    static int32_t match(lua_State* L, const Binding&, int index) { return matchText(L, index); }
    static FetchStatus fetch(lua_State* L, const Binding&, int index, Holder& out)
    {
        std::string_view text;
        if (!fetchText(L, index, text))
            return FETCH_NO_MATCH;
        out.assign(text);
        return FETCH_OK;
    }
    static std::string& unwrap(Holder& holder) { return holder; }
    static std::string name(const Binding&) { return "string"; }
};

// A text or nil, for parameters where a missing text has a meaning of its
// own (nil gives none).
template <>
struct ArgTraits<std::optional<std::string>> {
    using Holder = std::optional<std::string>;
    static constexpr bool CONSUMES = true;
    static int32_t match(lua_State* L, const Binding&, int index)
    {
        return lua_isnil(L, index) ? 0 : matchText(L, index);
    }
    static FetchStatus fetch(lua_State* L, const Binding&, int index, Holder& out)
    {
        out.reset();
        if (lua_isnil(L, index))
            return FETCH_OK;
        std::string_view text;
        if (!fetchText(L, index, text))
            return FETCH_NO_MATCH;
        out.emplace(text);
        return FETCH_OK;
    }
    static const std::optional<std::string>& unwrap(Holder& holder) { return holder; }
    static std::string name(const Binding&) { return "string or nil"; }
};

// The state itself, for functions that need it; takes no argument.
template <>
struct ArgTraits<lua_State*> {
    using Holder = lua_State*;
    static constexpr bool CONSUMES = false;
    static int32_t match(lua_State*, const Binding&, int) { return 0; }
    static FetchStatus fetch(lua_State* L, const Binding&, int, Holder& out)
    {
        out = L;
        return FETCH_OK;
    }
    static lua_State* unwrap(Holder holder) { return holder; }
    static std::string name(const Binding&) { return ""; }
};

template <typename T>
inline constexpr bool IS_BOUND_CLASS =
    std::is_class_v<T> && !std::is_same_v<T, std::string> && !std::is_same_v<T, std::string_view>;

// An object by reference or by value (the function then gets a copy).
template <typename T>
struct ArgTraits<T, std::enable_if_t<IS_BOUND_CLASS<T>>> {
    using Holder = T*;
    static constexpr bool CONSUMES = true;
    static int32_t match(lua_State* L, const Binding& binding, int index)
    {
        return matchObject(L, index, binding, typeIdOf<T>());
    }
    static FetchStatus fetch(lua_State* L, const Binding& binding, int index, Holder& out)
    {
        void* object = nullptr;
        const FetchStatus status = fetchObject(L, index, binding, typeIdOf<T>(), object);
        out = static_cast<T*>(object);
        return status;
    }
    static T& unwrap(Holder holder) { return *holder; }
    static std::string name(const Binding& binding) { return binding.className(typeIdOf<T>()); }
};

// An object by pointer; nil gives null, and so does a gone object of a class
// whose handles allow it (HandlePolicy::goneAsNull).
template <typename T>
struct ArgTraits<T*, std::enable_if_t<IS_BOUND_CLASS<std::remove_cv_t<T>>>> {
    using Holder = T*;
    static constexpr bool CONSUMES = true;
    static int32_t match(lua_State* L, const Binding& binding, int index)
    {
        return lua_isnil(L, index) ? 0 : matchObject(L, index, binding, typeIdOf<T>());
    }
    static FetchStatus fetch(lua_State* L, const Binding& binding, int index, Holder& out)
    {
        out = nullptr;
        if (lua_isnil(L, index))
            return FETCH_OK;
        void* object = nullptr;
        const FetchStatus status = fetchObject(L, index, binding, typeIdOf<T>(), object);
        out = static_cast<T*>(object);
        if (status == FETCH_GONE && goneReadsAsNull(L, index, binding))
            return FETCH_OK;
        return status;
    }
    static T* unwrap(Holder holder) { return holder; }
    static std::string name(const Binding& binding) { return binding.className(typeIdOf<T>()); }
};

} // namespace kv::bind
