// The six global C functions the scripts get before any class:
// msg, dbg, log, console (diagnostics), sendEvent (queue a call of a global
// function) and call (call one at once).
#pragma once

#include <lua.hpp>

namespace kv {

class ScriptEngine;

void registerScriptGlobals(lua_State* L, ScriptEngine& engine);

} // namespace kv
