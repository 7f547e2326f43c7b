// Calls from native code into Lua: the error handler, nesting, and the
// native-code depth that the allocator watches.
#include "core/script/bind/Module.h"
#include "core/script/bind/ProtectedCall.h"
#include "core/script/LuaTestState.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

// Runs failing and succeeding Lua functions through protectedCall and plainProtectedCall and
// compares the error texts and native depth that come out. The fixture's call() enters Lua
// straight from the test, while callBack is itself bound to Lua, so a script can go through native
// code and back into Lua. prefixHandler makes its own work visible by altering the message, and it
// takes part only after setErrorHandler has installed it.
int prefixHandler(lua_State* L)
{
    lua_pushstring(L, "handled: ");
    lua_pushvalue(L, 1);
    // Replaces the prefix and the copied message with one string, so "bad" becomes "handled: bad"
    // as the handler's single result.
    lua_concat(L, 2);
    return 1;
}

// Calls the global `name` with the handler; answers "ok" or the error text.
std::string callBack(lua_State* L, const std::string& name)
{
    const int top = lua_gettop(L);
    lua_getfield(L, LUA_GLOBALSINDEX, name.c_str());
    const int status = bind::protectedCall(L, 0, 0);
    // The text is copied into a std::string before the stack is cut back, since Lua may free its
    // own string once nothing refers to it.
    std::string answer = status == 0 ? "ok" : lua_tostring(L, -1);
    lua_settop(L, top);
    return answer;
}

struct BindingProtectedCallTest : testing::Test {
    BindingProtectedCallTest()
    {
        bind::Module(lua.L())
            .function("callBack", &callBack)
            .function("depth", [this]() { return lua.binding().nativeDepth; })
            .function("fail", []() -> int32_t { throw std::runtime_error("inner"); });
        // Level 0 keeps Lua from putting a source position before the message, so the tests can
        // compare with plain "bad". insideDepth is a global so that it can still be read after the
        // call that set it.
        EXPECT_EQ(lua.run("function raises() error('bad', 0) end "
                          "function depthInside() insideDepth = depth() end"),
                  "");
    }

    // Calls global `name` from native code; the error text or "ok".
    std::string call(const char* name, bool withHandler)
    {
        lua_State* L = lua.L();
        lua_getfield(L, LUA_GLOBALSINDEX, name);
        const int status = withHandler ? bind::protectedCall(L, 0, 0) : bind::plainProtectedCall(L, 0, 0);
        std::string answer = status == 0 ? "ok" : lua_tostring(L, -1);
        lua_settop(L, 0);
        return answer;
    }

    test::LuaTestState lua;
};

TEST_F(BindingProtectedCallTest, OnlyProtectedCallUsesTheErrorHandler)
{
    EXPECT_EQ(call("raises", true), "bad") << "no handler until one is set";
    bind::setErrorHandler(lua.L(), prefixHandler);
    EXPECT_EQ(call("raises", true), "handled: bad");
    EXPECT_EQ(call("raises", false), "bad");
    EXPECT_EQ(lua_gettop(lua.L()), 0) << "the handler leaves nothing behind";
    bind::setErrorHandler(lua.L(), nullptr);
    EXPECT_EQ(call("raises", true), "bad");
}

TEST_F(BindingProtectedCallTest, NestedCallsKeepTheirOwnErrorsAndDepth)
{
    // The error is caught inside callBack and returned as an ordinary string, so the outer script
    // finishes normally and its result carries no error prefix.
    EXPECT_EQ(lua.eval("return callBack('raises')"), "bad");
    EXPECT_EQ(lua.eval("return callBack('fail')"), "fail: inner") << "the inner failure does not end the outer call";
    EXPECT_EQ(lua.eval("return depth()"), "1") << "a bound function runs as native code";
    EXPECT_EQ(lua.eval("callBack('depthInside') return insideDepth"), "1")
        << "a protected call from native code lets Lua unwind again, so the inner bound call counts from 0";
    // Looked at after calls that failed as well as calls that returned, so a depth not restored on
    // the error path would show here.
    EXPECT_EQ(lua.binding().nativeDepth, 0);
}

} // namespace
} // namespace kv
