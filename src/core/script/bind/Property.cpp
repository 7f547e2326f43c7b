/*
 * Serves reads and writes of bound objects' members from Lua. A key is looked up in a table held
 * as an upvalue, which yields a PropertyRecord, and its getter or setter is invoked on the object.
 * The noexcept helpers do the work that needs C++ objects and return a negative count on failure,
 * so the metamethods raise the Lua error from frames that hold none.
 */
#include "core/script/bind/Property.h"

#include "core/script/bind/Binding.h"
#include "core/script/bind/ObjectHeader.h"
#include "core/script/bind/OverloadSet.h"

#include <lauxlib.h>

namespace kv::bind {

namespace {

// Stack: the object. Pushes the value; CALL_FAILED with the error text set.
int32_t readProperty(lua_State* L, const PropertyRecord& property, Binding& binding) noexcept
{
    NativeScope native(binding);
    try {
        const int32_t results = property.getter->invoke(L, 1, 1, binding, property.name);
        if (results != CALL_NO_MATCH)
            return results;
        return binding.castFailed(L, property.name + ": not read from an object of its class");
    } catch (...) {
        return binding.runtimeError(L, std::string()); // memory ran out while reporting
    }
}

// Stack: the object, the key, the value.
int32_t writeProperty(lua_State* L, Binding& binding, const ClassRecord& record) noexcept
{
    NativeScope native(binding);
    try {
        lua_pushvalue(L, 2);
        // Upvalue indices refer to the running C function, so this is the properties table of
        // newIndexObject, which calls this helper.
        lua_rawget(L, lua_upvalueindex(1));
        const auto* property = static_cast<const PropertyRecord*>(lua_touserdata(L, -1));
        lua_pop(L, 1);
        if (!property) {
            // Only a real string is read as text: lua_tostring would give null for a boolean key,
            // and appending null to a string is undefined. A key of true is thus reported as
            // "boolean".
            const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : lua_typename(L, lua_type(L, 2));
            return binding.runtimeError(L, record.name + " has no property " + key);
        }
        if (!property->setter)
            return binding.runtimeError(L, property->name + " is read-only");
        // Dropping the key leaves the object at 1 and the value at 2, the two arguments the setter
        // is invoked with.
        lua_remove(L, 2);
        const int32_t results = property->setter->invoke(L, 1, 2, binding, property->name);
        if (results == CALL_NO_MATCH) {
            const ClassRecord* valueClass = classAt(L, 2, binding);
            const std::string given = valueClass ? valueClass->name : lua_typename(L, lua_type(L, 2));
            return binding.castFailed(L, property->name + ": cannot take a " + given + " value; it takes " +
                                             property->setter->signature(binding));
        }
        return results;
    } catch (...) {
        return binding.runtimeError(L, std::string()); // memory ran out while reporting
    }
}

} // namespace

int indexObject(lua_State* L)
{
    lua_settop(L, 2);
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    // Methods are tried first, so a method hides a property of the same name in these tables.
    if (!lua_isnil(L, -1))
        return 1;
    lua_pop(L, 1);
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(2));
    const auto* property = static_cast<const PropertyRecord*>(lua_touserdata(L, -1));
    // The lookup left nil on top, so an unknown name reads as nil instead of raising an error.
    if (!property)
        return 1;
    auto* binding = static_cast<Binding*>(lua_touserdata(L, lua_upvalueindex(3)));
    // Leaves just the object, which readProperty passes as the getter's one argument.
    lua_settop(L, 1);
    const int32_t results = readProperty(L, *property, *binding);
    if (results < 0)
        return raiseBindingError(L, *binding);
    return results;
}

int callPropertyValue(lua_State* L)
{
    const auto* binding = static_cast<const Binding*>(lua_touserdata(L, lua_upvalueindex(1)));
    // The object is the second value because Lua puts the called value first.
    const ClassRecord* record = lua_gettop(L) >= 2 ? classAt(L, 2, *binding) : nullptr;
    if (!record || !record->calledProperty)
        return luaL_error(L, "attempt to call a %s value", luaL_typename(L, 1));
    lua_remove(L, 1);
    // For a value 3 called with an object and 5, the stack goes from (3, object, 5) to (object,
    // 5), then to (method, object, 5), and lua_call gets 2 arguments.
    record->calledProperty->pushFunction(L);
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    // The call consumed the method and its arguments, so whatever remains on the stack is its
    // results.
    return lua_gettop(L);
}

int newIndexObject(lua_State* L)
{
    lua_settop(L, 3);
    auto* binding = static_cast<Binding*>(lua_touserdata(L, lua_upvalueindex(2)));
    const auto* record = static_cast<const ClassRecord*>(lua_touserdata(L, lua_upvalueindex(3)));
    if (writeProperty(L, *binding, *record) < 0)
        return raiseBindingError(L, *binding);
    return 0;
}

} // namespace kv::bind
