/*
 * Carries the text input box's calls to the script engine: one kind is logged and queued, the
 * other runs at once and has its answer read from the Lua stack.
 */
#include "app/GameStillFrameHost.h"

#include "core/log/Logger.h"
#include "core/script/ScriptContext.h"
#include "core/script/ScriptEngine.h"
#include "core/script/ScriptEvent.h"

#include <lua.hpp>

namespace kv {

void GameStillFrameHost::addScriptEvent(const char* function, const char* source)
{
    ScriptEvent event(function);
    logger().info("%s: Add script event %s", source, event.callText().c_str());
    scripts_.engine().queueEvent(event);
}

// Only a Lua `true` counts as yes; nil, the number 1, a failed call or an engine without a state
// gives false.
bool GameStillFrameHost::callScriptTest(const char* function)
{
    ScriptEngine& engine = scripts_.engine();
    lua_State* L = engine.state();
    if (!L)
        return false;
    const int top = lua_gettop(L);
    ScriptEvent event(function);
    event.setLabel("UnicodeInputBox");
    // The call leaves its one result on the stack when it ran.
    const bool answered = engine.callNow(event) && lua_type(L, -1) == LUA_TBOOLEAN && lua_toboolean(L, -1) != 0;
    lua_settop(L, top);
    return answered;
}

} // namespace kv
