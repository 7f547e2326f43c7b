/*
 * Turns script errors into log lines and readable text. The callbacks log through logQuietly,
 * which swallows exceptions so that none crosses Lua's frames, while the two handlers take the
 * error value in slot 1 and return one value in its place.
 */
#include "core/script/ScriptErrorHandlers.h"

#include "core/log/Logger.h"

#include <cstdio>
#include <cstring>

namespace kv {

namespace {

void logQuietly(const char* text) noexcept
{
    try {
        logger().scriptError("%s", text);
    } catch (...) {
    }
}

} // namespace

void logScriptRuntimeError(lua_State*, const char*)
{
    logQuietly("Lua runtime error");
}

void logScriptCastFailure(lua_State*, const char*)
{
    logQuietly("Lua Cast failed");
}

int reportProtectedCallFailure(lua_State* L)
{
    logQuietly("Lua PCall failed");
    lua_settop(L, 1);
    return 1;
}

const char* scriptErrorText(lua_State* L, int index)
{
    if (const char* text = lua_tostring(L, index))
        return text;
    lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, index));
    const char* described = lua_tostring(L, -1);
    // The push moved a relative index by one, so -1 is now -2. Storing the description in the
    // error value's own slot keeps the returned pointer valid while that slot lives.
    lua_replace(L, index < 0 ? index - 1 : index);
    return described;
}

// Runs inside Lua's error handling: nothing here may hold a C++ object.
int decorateScriptError(lua_State* L)
{
    lua_settop(L, 1);
    lua_Debug level;
    // Level 0 is this handler itself, so level 1 is the function that raised the error.
    if (!lua_getstack(L, 1, &level) || !lua_getinfo(L, "Snl", &level))
        return 1;
    if (std::strcmp(level.what, "tail") == 0)
        return 1;
    if (std::strcmp(level.what, "C") == 0 && (!lua_getstack(L, 2, &level) || !lua_getinfo(L, "Snl", &level)))
        return 1;
    const char* message = scriptErrorText(L, 1);
    char text[2048];
    std::snprintf(text, sizeof text, "%s:%i %s> %s", level.short_src, level.currentline, level.name ? level.name : "",
                  message);
    lua_pushstring(L, text);
    return 1;
}

} // namespace kv
