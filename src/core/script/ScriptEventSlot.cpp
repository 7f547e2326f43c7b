/*
 * Runs the script function an event slot names, passing it the object that raised the event. The
 * slot's name goes from call to callHandler, which does its checks before touching the Lua stack
 * and leaves the stack at the height it found.
 */
#include "core/script/ScriptEventSlot.h"

#include "core/log/Logger.h"
#include "core/script/ScriptErrorHandlers.h"
#include "core/script/bind/Binding.h"
#include "core/script/bind/ObjectHeader.h"
#include "core/script/bind/ProtectedCall.h"

#include <lua.hpp>
#include <string>

namespace kv {

bool ScriptEventSlot::call(lua_State* L, bool eventsBlocked, const EventSlots& slots, int32_t event,
    const ScriptEventOwner& owner)
{
    // A copy: the handler may set the slots again.
    const std::string handler = slots.get(event);
    return handler.empty() || callHandler(L, eventsBlocked, handler.c_str(), owner);
}

bool ScriptEventSlot::callHandler(lua_State* L, bool eventsBlocked, const char* handler,
    const ScriptEventOwner& owner)
{
    if (!L)
        return true;
    const bind::Binding* binding = bind::Binding::find(L);
    const bind::ClassRecord* record = binding ? binding->findClass(owner.type) : nullptr;
    // Tested before the blocked flag, so a null object or an unbound class is logged even while
    // events are blocked.
    if (!owner.object || !record)
        return logger().error("Try to call NULL ptr event %s(%s NULL)", handler, owner.typeName);
    if (eventsBlocked)
        return true;
    const int top = lua_gettop(L);
    lua_pushstring(L, handler);
    // A raw lookup runs no __index metamethod, which would be script code outside the protected
    // call.
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (lua_type(L, -1) != LUA_TFUNCTION) {
        lua_settop(L, top);
        return true;
    }
    bind::pushReference(L, *record, owner.object);
    bool ran = true;
    if (bind::protectedCall(L, 1, 0) != 0) {
        ran = logger().scriptError("Exception %s(%s* [%s]): %s", handler, owner.typeName, owner.name,
            owner.reportScriptError ? scriptErrorText(L, -1) : "Unknown");
    }
    // Comes after the logging, which still reads the error message from the stack top.
    lua_settop(L, top);
    return ran;
}

} // namespace kv
