// The engine's callbacks on the binding layer and the error handlers of its
// protected calls.
#pragma once

#include <lua.hpp>

namespace kv {

// Logs "Lua runtime error" (a bound function failed).
void logScriptRuntimeError(lua_State* L, const char* text);
// Logs "Lua Cast failed" (arguments of the wrong type).
void logScriptCastFailure(lua_State* L, const char* text);

// The error handler until the scripts are loaded: logs "Lua PCall failed" and
// keeps the error value.
int reportProtectedCallFailure(lua_State* L);

// The error handler once the scripts are loaded: the error value becomes
// "<source>:<line> <function>> <error>", naming the Lua function that raised
// it (the caller of a C function such as error()). A tail call keeps the value
// as it was. The text is cut to 2,047 characters.
int decorateScriptError(lua_State* L);

// The error value at `index` as text: a string or number as such, anything
// else described ("(error object is a table value)"), never null.
const char* scriptErrorText(lua_State* L, int index);

} // namespace kv
