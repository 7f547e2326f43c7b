// The script event queue of the engine: posting, dispatching and calling.
#include "core/log/Logger.h"
#include "core/script/ScriptContext.h"
#include "core/script/ScriptEngine.h"
#include "core/script/ScriptErrorHandlers.h"
#include "core/script/ScriptHost.h"
#include "core/script/bind/ProtectedCall.h"

#include <string>

namespace kv {

namespace {

constexpr int32_t ERROR_TEXT_LIMIT = 511;

} // namespace

bool ScriptEngine::postEvent(const char* label, ScriptEvent& event)
{
    // The label is written into the caller's event too, before the copy is queued. The answer
    // stays true when queueEvent drops the event.
    event.setLabel(label);
    queueEvent(event);
    return true;
}

void ScriptEngine::postEventText(const char* text)
{
    if (!text || !*text)
        return;
    ScriptEvent event(text);
    queueEvent(event);
}

void ScriptEngine::queueEvent(const ScriptEvent& event)
{
    // Blocking is tested only at posting; events already in the queue still run when dispatched.
    if (context_.eventsBlocked()) {
        logger().scriptError("SCRIPT: event [%s] blocked: disabled by engine at this time", event.callText().c_str());
        return;
    }
    if (!events_.append(event))
        logger().systemError("Can't queue script event [%s]: out of memory", event.callText().c_str());
}

void ScriptEngine::dispatchEvents()
{
    // Events posted during a call join the end of this queue and can run in the same pass, so the
    // cap stops a function that keeps posting itself from holding the loop. With 120 waiting,
    // three passes run 50, 50 and 20.
    for (int32_t i = 0; i < EVENTS_PER_DISPATCH; ++i) {
        ScriptEvent event;
        // The event leaves the queue before it is called, so the call may post or clear events
        // without disturbing the one in hand.
        if (!events_.takeFirst(event))
            return;
        const bool wasEnabled = host_.loadEnabled();
        host_.setLoadEnabled(true);
        // A queued event's failure is logged by the call itself; the queue goes on.
        (void)callEvent(event);
        host_.setLoadEnabled(wasEnabled);
    }
}

bool ScriptEngine::callEvent(const ScriptEvent& event)
{
    // A null name is refused here as well, so the event has at least one entry below and the
    // argument count cannot be negative.
    if (!checkFunction(event.functionName()))
        return false;
    // Entry 0 is the function's name: six entries give five arguments, the most allowed, and seven
    // are refused.
    const int32_t arguments = event.argCount() - 1;
    if (arguments > MAX_EVENT_ARGUMENTS)
        return logger().error("Invalid %s [%s]: Args count is to big", event.label(), event.callText().c_str());

    lua_State* L = state();
    const int top = lua_gettop(L);
    bool called = true;
    try {
        lua_pushstring(L, event.functionName());
        lua_rawget(L, LUA_GLOBALSINDEX);
        for (int32_t i = 1; i <= arguments; ++i)
            lua_pushstring(L, event.arg(i));
        // Without arguments the call goes through the error handler, which
        // names where the error was raised.
        const int status = arguments == 0 ? bind::protectedCall(L, 0, 1) : bind::plainProtectedCall(L, arguments, 1);
        if (status != 0) {
            const std::string text(scriptErrorText(L, -1));
            logger().scriptError("Exception %s(%s): %s", event.label(), event.callText().c_str(),
                                 text.substr(0, ERROR_TEXT_LIMIT).c_str());
            called = false;
        }
    } catch (...) {
        logger().scriptError("Exception %s(%s)", event.label(), event.callText().c_str());
        called = false;
    }
    // The one requested result is not used; it goes with anything else above the old top.
    lua_settop(L, top);
    return called;
}

bool ScriptEngine::callEventNow(const char* label, ScriptEvent& event)
{
    event.setLabel(label);
    return callEvent(event);
}

} // namespace kv
