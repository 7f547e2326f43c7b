// How a timer core reaches the scripts: calls a global Lua function by name
// with the timer as its argument. The script layer implements it; tests use
// a fake.
#pragma once

namespace kv {

class TimerItem;

class TimerHandlerCaller {
public:
    virtual ~TimerHandlerCaller() = default;
    // Calls the handler when events are not blocked and the function exists;
    // a script error is reported by the caller itself.
    virtual void callHandler(const char* handler, TimerItem& timer) = 0;
    // Logs where the script that called into the timers stands.
    virtual void printCallSite() {}
};

} // namespace kv
