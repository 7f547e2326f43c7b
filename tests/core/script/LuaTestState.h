// A Lua state for tests, with helpers that run a chunk and report its first
// result or its error text.
#pragma once

#include "core/script/bind/LuaState.h"
#include "core/script/bind/ProtectedCall.h"

#include <lua.hpp>
#include <string>

namespace kv::test {

// Runs `code` (chunk name "test") in `L`, leaving its stack as it was. With
// `wantResult`, answers tostring of its first result, or "error: <text>";
// without, "" on success, else the error text.
inline std::string executeLua(lua_State* L, const std::string& code, bool wantResult)
{
    const int top = lua_gettop(L);
    std::string answer;
    if (luaL_loadbuffer(L, code.data(), code.size(), "=test") != 0 || bind::plainProtectedCall(L, 0, 1) != 0) {
        const char* text = lua_tostring(L, -1);
        answer = std::string(wantResult ? "error: " : "") + (text ? text : "(no text)");
    } else if (wantResult) {
        lua_getglobal(L, "tostring");
        lua_insert(L, -2);
        const int status = bind::plainProtectedCall(L, 1, 1);
        const char* text = lua_tostring(L, -1);
        answer = std::string(status != 0 ? "error: " : "") + (text ? text : "(no text)");
    }
    lua_settop(L, top);
    return answer;
}

class LuaTestState {
public:
    LuaTestState()
    {
        if (lua_.get())
            luaL_openlibs(lua_.get());
    }

    lua_State* L() const { return lua_.get(); }
    bind::Binding& binding() { return lua_.binding(); }

    // Runs `code` (chunk name "test"); "" on success, else the error text.
    std::string run(const std::string& code) { return execute(code, false); }

    // Runs `code` and answers tostring of its first result, or "error: <text>".
    std::string eval(const std::string& code) { return execute(code, true); }

private:
    std::string execute(const std::string& code, bool wantResult) { return executeLua(lua_.get(), code, wantResult); }

    bind::LuaState lua_;
};

} // namespace kv::test
