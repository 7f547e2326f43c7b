// How a C++ result reaches Lua.
//
// Numbers, booleans and texts become Lua values (a null text becomes nil).
// Objects follow their ownership:
// - T* and T& name an engine object: the script gets a reference (a handle
//   when the class has a handle policy) and never frees it; null gives nil;
// - T and const T& are values: the script gets its own copy, freed by __gc.
// push() answers the number of results or CALL_FAILED; it never raises.
#pragma once

#include "core/script/bind/ArgTraits.h"
#include "core/script/bind/Binding.h"
#include "core/script/bind/ObjectHeader.h"

#include <cstdint>
#include <lua.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace kv::bind {

// The result of a callable that pushed its results itself (constructors).
struct PushedResults {
    int32_t count = 0;
};

int32_t reportUnboundClass(lua_State* L, Binding& binding, const std::string& name, TypeId type);

template <typename R, typename Enable = void>
struct ResultTraits {
    static_assert(sizeof(R) == 0, "this result type cannot be returned to Lua");
};

template <>
struct ResultTraits<PushedResults> {
    static int32_t push(lua_State*, Binding&, PushedResults pushed, const std::string&) { return pushed.count; }
};

template <typename R>
struct ResultTraits<R, std::enable_if_t<std::is_same_v<std::remove_cvref_t<R>, bool>>> {
    static int32_t push(lua_State* L, Binding&, bool value, const std::string&)
    {
        lua_pushboolean(L, value ? 1 : 0);
        return 1;
    }
};

template <typename R>
struct ResultTraits<R, std::enable_if_t<(std::is_arithmetic_v<std::remove_cvref_t<R>> &&
                                         !std::is_same_v<std::remove_cvref_t<R>, bool>) ||
                                        std::is_enum_v<std::remove_cvref_t<R>>>> {
    static int32_t push(lua_State* L, Binding&, std::remove_cvref_t<R> value, const std::string&)
    {
        lua_pushnumber(L, static_cast<lua_Number>(value));
        return 1;
    }
};

template <typename R>
struct ResultTraits<R, std::enable_if_t<std::is_same_v<std::remove_cvref_t<R>, const char*> ||
                                        std::is_same_v<std::remove_cvref_t<R>, char*>>> {
    static int32_t push(lua_State* L, Binding&, const char* value, const std::string&)
    {
        if (value)
            lua_pushstring(L, value);
        else
            lua_pushnil(L);
        return 1;
    }
};

template <typename R>
struct ResultTraits<R, std::enable_if_t<std::is_same_v<std::remove_cvref_t<R>, std::string> ||
                                        std::is_same_v<std::remove_cvref_t<R>, std::string_view>>> {
    static int32_t push(lua_State* L, Binding&, std::string_view value, const std::string&)
    {
        lua_pushlstring(L, value.data(), value.size());
        return 1;
    }
};

// Engine objects: T* and T&.
template <typename T>
int32_t pushObjectReference(lua_State* L, Binding& binding, T* object, const std::string& name)
{
    if (!object) {
        lua_pushnil(L);
        return 1;
    }
    const ClassRecord* record = binding.findClass(typeIdOf<T>());
    if (!record)
        return reportUnboundClass(L, binding, name, typeIdOf<T>());
    pushReference(L, *record, const_cast<std::remove_cv_t<T>*>(object));
    return 1;
}

template <typename T>
struct ResultTraits<T*, std::enable_if_t<IS_BOUND_CLASS<std::remove_cv_t<T>>>> {
    static int32_t push(lua_State* L, Binding& binding, T* object, const std::string& name)
    {
        return pushObjectReference(L, binding, object, name);
    }
};

template <typename T>
struct ResultTraits<T&, std::enable_if_t<IS_BOUND_CLASS<T> && !std::is_const_v<T>>> {
    static int32_t push(lua_State* L, Binding& binding, T& object, const std::string& name)
    {
        return pushObjectReference(L, binding, &object, name);
    }
};

// Values: T and const T&.
template <typename R>
struct ResultTraits<R, std::enable_if_t<IS_BOUND_CLASS<std::remove_cvref_t<R>> &&
                                        (!std::is_reference_v<R> || std::is_const_v<std::remove_reference_t<R>>)>> {
    using T = std::remove_cvref_t<R>;
    static int32_t push(lua_State* L, Binding& binding, R value, const std::string& name)
    {
        const ClassRecord* record = binding.findClass(typeIdOf<T>());
        if (!record)
            return reportUnboundClass(L, binding, name, typeIdOf<T>());
        if constexpr (std::is_reference_v<R>)
            pushOwned<T>(L, *record, value);
        else
            pushOwned<T>(L, *record, std::move(value));
        return 1;
    }
};

// The Lua-side name of a result type, for the API reference: "" for none
// (void, or results the callable pushes itself).
template <typename R>
std::string resultTypeName([[maybe_unused]] const Binding& binding)
{
    using Plain = std::remove_cvref_t<R>;
    if constexpr (std::is_void_v<R> || std::is_same_v<Plain, PushedResults>) {
        return "";
    } else if constexpr (std::is_same_v<Plain, bool>) {
        return "boolean";
    } else if constexpr (std::is_same_v<Plain, const char*> || std::is_same_v<Plain, char*> ||
                         std::is_same_v<Plain, std::string> || std::is_same_v<Plain, std::string_view>) {
        return "string";
    } else if constexpr (std::is_arithmetic_v<Plain> || std::is_enum_v<Plain>) {
        return "number";
    } else {
        return binding.className(typeIdOf<std::remove_cv_t<std::remove_pointer_t<Plain>>>());
    }
}

} // namespace kv::bind
