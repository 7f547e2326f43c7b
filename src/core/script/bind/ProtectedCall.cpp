/*
 * Runs Lua functions in protected mode from C++ and sets the error hooks kept in the Binding. Both
 * call variants share callWithHandler and differ only in whether the registered handler is used.
 */
#include "core/script/bind/ProtectedCall.h"

namespace kv::bind {

namespace {

int callWithHandler(lua_State* L, int arguments, int results, bool useHandler)
{
    Binding* binding = Binding::find(L);
    const int32_t depth = binding ? binding->nativeDepth : 0;
    // Inside lua_pcall a memory error is caught by Lua, so the allocator may return null again
    // instead of aborting. The saved depth is put back afterwards, on success and on error alike.
    if (binding)
        binding->nativeDepth = 0;

    int handlerIndex = 0;
    if (useHandler && binding && binding->errorHandlerRef != LUA_NOREF) {
        // The handler goes just below the function: with a function and 2 arguments on a stack of
        // 3, its index is 3 - 2 = 1.
        handlerIndex = lua_gettop(L) - arguments;
        lua_rawgeti(L, LUA_REGISTRYINDEX, binding->errorHandlerRef);
        lua_insert(L, handlerIndex);
    }
    const int status = lua_pcall(L, arguments, results, handlerIndex);
    if (handlerIndex)
        lua_remove(L, handlerIndex);

    if (binding)
        binding->nativeDepth = depth;
    return status;
}

} // namespace

int protectedCall(lua_State* L, int arguments, int results)
{
    return callWithHandler(L, arguments, results, true);
}

int plainProtectedCall(lua_State* L, int arguments, int results)
{
    return callWithHandler(L, arguments, results, false);
}

void setErrorHandler(lua_State* L, lua_CFunction handler)
{
    Binding* binding = Binding::find(L);
    if (!binding)
        return;
    // Releases the previous handler; luaL_unref ignores LUA_NOREF, so a first call is fine. A null
    // handler then leaves none set.
    luaL_unref(L, LUA_REGISTRYINDEX, binding->errorHandlerRef);
    binding->errorHandlerRef = LUA_NOREF;
    if (handler) {
        lua_pushcfunction(L, handler);
        binding->errorHandlerRef = luaL_ref(L, LUA_REGISTRYINDEX);
    }
}

void setRuntimeErrorCallback(lua_State* L, ErrorCallback callback)
{
    if (Binding* binding = Binding::find(L))
        binding->setRuntimeErrorCallback(callback);
}

void setCastFailedCallback(lua_State* L, ErrorCallback callback)
{
    if (Binding* binding = Binding::find(L))
        binding->setCastFailedCallback(callback);
}

} // namespace kv::bind
