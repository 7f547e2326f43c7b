#include "core/timer/LuaTimerCaller.h"

#include "core/log/Logger.h"
#include "core/script/ScriptErrorHandlers.h"
#include "core/script/bind/Binding.h"
#include "core/script/bind/ObjectHeader.h"
#include "core/script/bind/ProtectedCall.h"
#include "core/timer/TimerItem.h"

namespace kv {

void LuaTimerCaller::callHandler(const char* handler, TimerItem& timer)
{
    lua_State* L = hooks_.state ? hooks_.state() : nullptr;
    if (!L || (hooks_.eventsBlocked && hooks_.eventsBlocked()))
        return;
    const bind::Binding* binding = bind::Binding::find(L);
    const bind::ClassRecord* record = binding ? binding->findClass(bind::typeIdOf<TimerItem>()) : nullptr;
    if (!record) {
        logger().error("Try to call NULL ptr event %s(%s NULL)", handler, "TimerItem");
        return;
    }
    const int top = lua_gettop(L);
    lua_pushstring(L, handler);
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (lua_type(L, -1) != LUA_TFUNCTION) {
        lua_settop(L, top);
        return;
    }
    bind::pushReference(L, *record, &timer);
    if (bind::protectedCall(L, 1, 0) != 0)
        logger().scriptError("Exception %s(%s* [%s]): %s", handler, "TimerItem", timer.name, scriptErrorText(L, -1));
    lua_settop(L, top);
}

void LuaTimerCaller::printCallSite()
{
    if (hooks_.callSite)
        hooks_.callSite();
}

} // namespace kv
