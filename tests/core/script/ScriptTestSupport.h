// An initialized script engine over in-memory scripts, and the texts of the
// log records made since a point.
#pragma once

#include "core/log/Logger.h"
#include "core/script/FakeScriptHost.h"
#include "core/script/ScriptContext.h"
#include "core/script/ScriptEngine.h"
#include "core/script/bind/ProtectedCall.h"

#include <lua.hpp>
#include <string>
#include <vector>

namespace kv::test {

inline std::vector<std::string> logTextsSince(Logger& log, int32_t first)
{
    std::vector<std::string> texts;
    for (int32_t i = first; i < log.recordCount(); ++i)
        texts.push_back(log.record(i).text);
    return texts;
}

class ScriptEngineFixture {
public:
    // Initializes the engine over one script file "main.lua" holding `code`
    // (plus the two system functions).
    explicit ScriptEngineFixture(const std::string& code)
    {
        host.files.emplace_back("main.lua", "function system_script_precompilation() end\n"
                                            "function system_reset() end\n" +
                                                code);
        initialized = engine().initialize();
        mark();
    }

    ScriptEngine& engine() { return context.engine(); }
    lua_State* L() { return engine().state(); }

    // Forgets the log records made so far.
    void mark() { first = log->recordCount(); }
    std::vector<std::string> logTexts() { return logTextsSince(log.get(), first); }

    // Runs a chunk; "" or the error text.
    std::string run(const std::string& code)
    {
        const int top = lua_gettop(L());
        std::string error;
        if (luaL_loadstring(L(), code.c_str()) != 0 || bind::plainProtectedCall(L(), 0, 0) != 0)
            error = lua_tostring(L(), -1);
        lua_settop(L(), top);
        return error;
    }

    // tostring of a global.
    std::string global(const char* name)
    {
        lua_getglobal(L(), "tostring");
        lua_getglobal(L(), name);
        lua_call(L(), 1, 1);
        std::string text = lua_tostring(L(), -1);
        lua_pop(L(), 1);
        return text;
    }

    ScopedLogger log;
    FakeScriptHost host;
    ScriptContext context{host};
    bool initialized = false;
    int32_t first = 0;
};

} // namespace kv::test
