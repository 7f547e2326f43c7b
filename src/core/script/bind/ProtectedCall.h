// Calls from native code into Lua, and the binding layer's three callbacks.
//
// Native code calls Lua only through these functions: they are lua_pcall,
// and they tell the allocator that Lua may unwind again (see
// Binding::nativeDepth), so a script that exhausts memory inside gets Lua's
// own error.
#pragma once

#include "core/script/bind/Binding.h"

#include <lua.hpp>

namespace kv::bind {

// lua_pcall with the state's error handler (set by setErrorHandler; none until
// then). Results and status as lua_pcall.
int protectedCall(lua_State* L, int arguments, int results);

// lua_pcall without an error handler: the error value stays Lua's own.
int plainProtectedCall(lua_State* L, int arguments, int results);

// The handler that protectedCall passes to lua_pcall; it receives the error
// value and returns the value the caller gets.
void setErrorHandler(lua_State* L, lua_CFunction handler);

// Runs when a bound function fails at run time (a C++ exception, an object
// that no longer exists, a property that cannot be written).
void setRuntimeErrorCallback(lua_State* L, ErrorCallback callback);

// Runs when the arguments of a bound function match none of its overloads,
// including an object of the wrong class.
void setCastFailedCallback(lua_State* L, ErrorCallback callback);

} // namespace kv::bind
