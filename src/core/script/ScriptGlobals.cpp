#include "core/script/ScriptGlobals.h"

#include "core/log/Logger.h"
#include "core/script/ScriptEngine.h"
#include "core/script/ScriptEvent.h"
#include "core/script/ScriptHost.h"
#include "core/script/bind/Binding.h"

#include <cstdint>

// The lua_CFunctions below run Lua code (tostring), which may raise an error
// and leave by longjmp; so they hold no C++ object and hand every piece of C++
// work to a noexcept helper that is done before the next Lua call.
namespace kv {

namespace {

enum LogTarget : int32_t { TARGET_SCRIPT_INFO, TARGET_NONE, TARGET_CONSOLE };

ScriptEngine& engineOf(lua_State* L)
{
    return *static_cast<ScriptEngine*>(lua_touserdata(L, lua_upvalueindex(1)));
}

// Pushes tostring(argument) for the arguments 1..count and stops at the first
// result that is no text. Answers how many were converted.
int convertArguments(lua_State* L, int count)
{
    luaL_checkstack(L, count + 3, "too many arguments");
    lua_getglobal(L, "tostring");
    const int tostringIndex = lua_gettop(L);
    int converted = 0;
    for (int i = 1; i <= count; ++i) {
        lua_pushvalue(L, tostringIndex);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        if (!lua_isstring(L, -1)) {
            lua_pop(L, 1);
            break;
        }
        ++converted;
    }
    lua_remove(L, tostringIndex);
    return converted;
}

void logConversionFailure(const char* function) noexcept
{
    try {
        logger().scriptError(" `tostring' must return a string to `%s'", function);
    } catch (...) {
    }
}

void logJoined(ScriptEngine& engine, LogTarget target, const char* text) noexcept
{
    try {
        const uint32_t flags = engine.host().debugFlags();
        if (target == TARGET_SCRIPT_INFO && (flags & DEBUG_ENABLE_SCRIPT_MSG))
            logger().scriptInfo("%s", text);
        else if (target == TARGET_CONSOLE && (flags & DEBUG_ENABLE_SCRIPT_LOG_MSG))
            logger().consoleInfo("%s", text);
    } catch (...) {
    }
}

int joinAndLog(lua_State* L, const char* prefix, const char* function, LogTarget target)
{
    const int count = lua_gettop(L);
    lua_pushstring(L, prefix);
    if (convertArguments(L, count) < count) {
        logConversionFailure(function);
        return 0;
    }
    lua_concat(L, count + 1);
    logJoined(engineOf(L), target, lua_tostring(L, -1));
    return 0;
}

int scriptMsg(lua_State* L)
{
    return joinAndLog(L, "msg(): ", "msg", TARGET_SCRIPT_INFO);
}

int scriptDbg(lua_State* L)
{
    return joinAndLog(L, "dbg(): ", "dbg", TARGET_NONE);
}

int scriptLog(lua_State* L)
{
    return joinAndLog(L, "log():", "log", TARGET_CONSOLE);
}

int scriptConsole(lua_State* L)
{
    return joinAndLog(L, "", "console", TARGET_CONSOLE);
}

// getEventArgs: the arguments as texts on top of the stack; answers the index
// of the first and their count.
int eventArguments(lua_State* L, int& count)
{
    const int given = lua_gettop(L);
    count = convertArguments(L, given);
    if (count < given)
        logConversionFailure("getEventArgs");
    return given + 1;
}

// An event short of an argument would call its function with fewer, so one
// that runs out of memory is not used; the failure is logged here.
bool buildEvent(lua_State* L, int first, int count, const char* label, ScriptEvent& event)
{
    event.setLabel(label);
    for (int i = 0; i < count; ++i) {
        size_t length = 0;
        const char* text = lua_tolstring(L, first + i, &length);
        if (!event.addArg(std::string_view(text, length))) {
            const char* function = event.functionName() ? event.functionName() : "NULL";
            return logger().systemError("Can't build %s [%s]: out of memory", label, function);
        }
    }
    return true;
}

void logDroppedEvent(const char* label) noexcept
{
    try {
        logger().systemError("Can't run %s: out of memory", label);
    } catch (...) {
    }
}

void queueFromStack(lua_State* L, int first, int count) noexcept
{
    try {
        ScriptEvent event;
        if (buildEvent(L, first, count, "script event", event))
            engineOf(L).queueEvent(event);
    } catch (...) {
        logDroppedEvent("script event");
    }
}

// Leaves the called function's first result (true for nil) and answers 1, or
// answers 0 when the call failed.
int callFromStack(lua_State* L, int first, int count) noexcept
{
    try {
        bind::NativeScope native(*bind::Binding::find(L));
        ScriptEvent event;
        if (!buildEvent(L, first, count, "script call", event) || !engineOf(L).callNow(event))
            return 0;
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            lua_pushboolean(L, 1);
        }
        return 1;
    } catch (...) {
        logDroppedEvent("script call");
        return 0;
    }
}

int scriptSendEvent(lua_State* L)
{
    int count = 0;
    const int first = eventArguments(L, count);
    queueFromStack(L, first, count);
    return 0;
}

int scriptCall(lua_State* L)
{
    int count = 0;
    const int first = eventArguments(L, count);
    return callFromStack(L, first, count);
}

struct GlobalFunction {
    const char* name;
    lua_CFunction function;
    // For the API reference.
    const char* parameters;
    const char* description;
};

const GlobalFunction GLOBAL_FUNCTIONS[] = {
    {"msg", scriptMsg, "(...)",
     "Joins its arguments (each through tostring) behind \"msg(): \" and logs the text when game.ini's "
     "[debug] enable_script_msg = yes."},
    {"dbg", scriptDbg, "(...)", "Joins its arguments like msg, then drops the text: it is never written."},
    {"log", scriptLog, "(...)",
     "Joins its arguments behind \"log():\" and logs the text when game.ini's [debug] "
     "enable_script_log_msg = yes."},
    {"console", scriptConsole, "(...)", "As log, without the prefix."},
    {"sendEvent", scriptSendEvent, "(name, ...)",
     "Queues a call of the global function `name` with the other arguments as texts; queued calls run after "
     "the frame, at most 50 a frame."},
    {"call", scriptCall, "(name, ...)",
     "Calls the global function `name` at once with the other arguments as texts; answers its first result "
     "(true for nil), nothing when the call failed."},
};

} // namespace

void registerScriptGlobals(lua_State* L, ScriptEngine& engine)
{
    bind::Binding* binding = bind::Binding::find(L);
    for (const GlobalFunction& function : GLOBAL_FUNCTIONS) {
        lua_pushstring(L, function.name);
        lua_pushlightuserdata(L, &engine);
        lua_pushcclosure(L, function.function, 1);
        lua_rawset(L, LUA_GLOBALSINDEX);
        if (binding)
            binding->noteRawGlobal(function.name, {function.parameters, function.description});
    }
}

} // namespace kv
