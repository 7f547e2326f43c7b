// Calls timer handlers in a Lua state: the global function of the handler's
// name, with the timer as its argument. Missing functions are skipped, as
// are all calls while the script engine blocks events.
#pragma once

#include "core/timer/TimerHandlerCaller.h"

#include <functional>
#include <lua.hpp>

namespace kv {

class LuaTimerCaller final : public TimerHandlerCaller {
public:
    struct Hooks {
        std::function<lua_State*()> state;  // null state: nothing is called
        std::function<bool()> eventsBlocked; // may be empty
        std::function<void()> callSite;      // may be empty
    };

    explicit LuaTimerCaller(Hooks hooks) : hooks_(std::move(hooks)) {}

    void callHandler(const char* handler, TimerItem& timer) override;
    void printCallSite() override;

private:
    Hooks hooks_;
};

} // namespace kv
