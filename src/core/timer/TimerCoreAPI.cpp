#include "core/timer/TimerCoreAPI.h"

#include "core/log/Logger.h"
#include "core/script/bind/ClassBuilder.h"
#include "core/script/bind/Module.h"
#include "core/timer/TimerCore.h"
#include "core/timer/TimerHandlerCaller.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace kv {

namespace {

void* resolveTimer(void*, uint64_t handle)
{
    return TimerItem::byId(handle);
}

uint64_t timerHandle(void*, void* object)
{
    return static_cast<TimerItem*>(object)->id();
}

TimerItem* createTimer(TimerCore& core, const char* name, double period, const char* userData, bool realClock)
{
    return core.create(name, period, userData, realClock);
}

} // namespace

TimerCoreAPI::TimerCoreAPI(TimerCore& global, std::function<TimerCore*()> sceneCore)
    : global_(global), sceneCore_(std::move(sceneCore))
{
}

TimerCore* TimerCoreAPI::get() const
{
    TimerCore* scene = sceneCore_ ? sceneCore_() : nullptr;
    if (!scene)
        logger().scriptError("Can't use scene timers: Create scene first");
    return scene;
}

namespace {

// A timer's times are saved, and a restore refuses one that is not a finite
// number; so does the script that sets it, as a script error.
auto timerTime(double TimerItem::*time)
{
    return [time](TimerItem& self, double value) {
        if (!std::isfinite(value))
            throw std::invalid_argument("a timer's time must be a finite number");
        self.*time = value;
    };
}

} // namespace

void TimerCoreAPI::registerScript(lua_State* L)
{
    bind::ClassBuilder<TimerItem>(L, "Timer")
        .handles({nullptr, &resolveTimer, &timerHandle})
        .property("elapsed", [](const TimerItem& self) { return self.elapsed; }, timerTime(&TimerItem::elapsed))
        .property("period", [](const TimerItem& self) { return self.period; }, timerTime(&TimerItem::period))
        .field("loop", &TimerItem::loop)
        .method("setEvent", &TimerItem::setEvent)
        .method("getEvent", [](const TimerItem& self, int32_t event) { return std::string(self.getEvent(event)); })
        .method("stop", &TimerItem::stop)
        .method("set", [](TimerItem& self, double period) { self.set(period, nullptr); })
        .method("set", [](TimerItem& self, double period, const char* userData) { self.set(period, userData); })
        .method("id", [](const TimerItem& self) { return std::string(self.name); })
        .method("user_data", [](const TimerItem& self) { return std::string(self.userData); })
        .classof("Timer")
        .note("`setEvent(event, name)` names the global function the timer calls with itself: event 6 "
              "(onAction) each time its period is over, event 15 (onRelease) when a timer that ran out is "
              "removed.");

    bind::ClassBuilder<TimerCore>(L, "TimerAPI")
        .field("debug", &TimerCore::debug)
        .method("create",
                [](TimerCore& self, const char* name, double period) {
                    return createTimer(self, name, period, nullptr, false);
                })
        .method("create",
                [](TimerCore& self, const char* name, double period, const char* userData) {
                    return createTimer(self, name, period, userData, false);
                })
        .method("create_system",
                [](TimerCore& self, const char* name, double period) {
                    return createTimer(self, name, period, nullptr, true);
                })
        .method("create_system",
                [](TimerCore& self, const char* name, double period, const char* userData) {
                    return createTimer(self, name, period, userData, true);
                })
        .method("get",
                [](TimerCore& self, const char* name) {
                    TimerItem* timer = self.find(name);
                    if (!timer && name) {
                        if (self.caller())
                            self.caller()->printCallSite();
                        logger().scriptError(" Cannot find timer [%s]", name);
                    }
                    return timer;
                })
        .method("test", [](const TimerCore& self, const char* name) { return self.find(name) != nullptr; })
        .method("delete", [](TimerCore& self, const char* name) { return self.remove_element(name); })
        .method("count", &TimerCore::count)
        .classof("TimerCore");

    bind::ClassBuilder<TimerCoreAPI>(L, "TimerCoreAPI")
        .method("get", &TimerCoreAPI::get)
        .method("getGlobal", &TimerCoreAPI::getGlobal)
        .classof("TimerCoreAPI")
        .note("`get` (the current scene's timers) answers nil until scenes own timers; `getGlobal` has the "
              "game's.");
    bind::Module(L).global("timersAPI", *this);
}

} // namespace kv
