#include "core/timer/LuaTimerCaller.h"

#include "core/script/ScriptEventSlot.h"
#include "core/timer/TimerItem.h"

namespace kv {

void LuaTimerCaller::callHandler(const char* handler, TimerItem& timer)
{
    lua_State* L = hooks_.state ? hooks_.state() : nullptr;
    const bool blocked = hooks_.eventsBlocked && hooks_.eventsBlocked();
    // A failed handler is logged by the call; the timer goes on.
    (void)ScriptEventSlot::callHandler(L, blocked, handler,
        {bind::typeIdOf<TimerItem>(), &timer, "TimerItem", timer.name, true});
}

void LuaTimerCaller::printCallSite()
{
    if (hooks_.callSite)
        hooks_.callSite();
}

} // namespace kv
