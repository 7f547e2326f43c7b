/*
 * Gives Lua scripts the timer cores as three bound classes. A script starts at the global object,
 * picks the scene's core or the game's, and creates or finds timers there. Timers are bound with
 * handles made from their ids, while the scene's core is asked for anew on each call. Lambdas
 * adapt calls where the C++ signature does not fit, such as overloads that differ in whether a
 * user text is given, and the setters for times refuse numbers a saved game could not restore.
 */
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

// Looks the timer up by its id, so the handle never carries an address. It must stay the reverse
// of timerHandle().
void* resolveTimer(void*, uint64_t handle)
{
    return TimerItem::byId(handle);
}

uint64_t timerHandle(void*, void* object)
{
    return static_cast<TimerItem*>(object)->id();
}

// Shared by the four script overloads, which fill in what the script leaves out: a null user text,
// and false for the game clock or true for the real one.
TimerItem* createTimer(TimerCore& core, const char* name, double period, const char* userData, bool realClock)
{
    return core.create(name, period, userData, realClock);
}

} // namespace

// Keeps a reference to the global core, which therefore has to outlive this object. An empty
// sceneCore is allowed.
TimerCoreAPI::TimerCoreAPI(TimerCore& global, std::function<TimerCore*()> sceneCore)
    : global_(global), sceneCore_(std::move(sceneCore))
{
}

// Asks for the scene's core on each call and stores nothing, so a change of scene is seen at once.
// An empty sceneCore_ counts as no scene.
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
    // The member pointer lets one setter serve both elapsed and period.
    return [time](TimerItem& self, double value) {
        // Throws before the assignment, so the old value stays. Infinity and NaN are refused; a
        // negative period such as -1 passes, and the next update treats it as stopped and removes
        // the timer.
        if (!std::isfinite(value))
            throw std::invalid_argument("a timer's time must be a finite number");
        self.*time = value;
    };
}

} // namespace

void TimerCoreAPI::registerScript(lua_State* L)
{
    // Both times go through checked setters, while loop is a plain field with nothing to refuse.
    // Name and user text are returned as string copies, so what the script gets does not depend on
    // the timer's own buffers.
    bind::ClassBuilder<TimerItem>(L, "Timer")
        .handles({nullptr, &resolveTimer, &timerHandle})
        .property("elapsed", [](const TimerItem& self) { return self.elapsed; }, timerTime(&TimerItem::elapsed),
            "Seconds counted towards the period; a number that is not finite is a script error.")
        .property("period", [](const TimerItem& self) { return self.period; }, timerTime(&TimerItem::period),
            "Seconds from one call of its onAction handler to the next; a number that is not finite is a script "
            "error.")
        .field("loop", &TimerItem::loop,
            "true: it fires every period until stopped; false: it fires once, then it is removed.")
        .method("setEvent", &TimerItem::setEvent,
            "(event, name): names the global function called with the timer, 6 (onAction) when its period is "
            "over, 15 (onRelease) when it is removed; false, logged, when the slot is taken or the event unknown.")
        .method("getEvent", [](const TimerItem& self, int32_t event) { return std::string(self.getEvent(event)); },
            "The function named for the event, \"\" for none.")
        .method("stop", &TimerItem::stop, "Removes the timer at the next update, calling its onRelease handler.")
        .method("set", [](TimerItem& self, double period) { self.set(period, nullptr); },
            "Starts it again from 0 with a new period in seconds and no user text.")
        .method("set", [](TimerItem& self, double period, const char* userData) { self.set(period, userData); },
            "(period, text): starts it again from 0 with a new period and user text (at most 511 bytes).")
        .method("id", [](const TimerItem& self) { return std::string(self.name); }, "The timer's name.")
        .method("user_data", [](const TimerItem& self) { return std::string(self.userData); },
            "The user text it was made or set with, \"\" for none.")
        .classof("Timer")
        .note("`setEvent(event, name)` names the global function the timer calls with itself: event 6 "
              "(onAction) each time its period is over, event 15 (onRelease) when a timer that ran out is "
              "removed.");

    bind::ClassBuilder<TimerCore>(L, "TimerAPI")
        .field("debug", &TimerCore::debug, "When true, deleting all the timers is logged.")
        .method("create",
                [](TimerCore& self, const char* name, double period) {
                    return createTimer(self, name, period, nullptr, false);
                },
            "(name, period): a new timer on the game clock, which stands while the game is paused; nil, logged, "
            "when the name is taken.")
        .method("create",
                [](TimerCore& self, const char* name, double period, const char* userData) {
                    return createTimer(self, name, period, userData, false);
                },
            "(name, period, text): the same with a user text.")
        .method("create_system",
                [](TimerCore& self, const char* name, double period) {
                    // The true makes update() add the real clock's delta to this timer instead of
                    // the game clock's.
                    return createTimer(self, name, period, nullptr, true);
                },
            "(name, period): a new timer on the real clock, which runs on while the game is paused (not while "
            "the window is inactive); nil, logged, when the name is taken.")
        .method("create_system",
                [](TimerCore& self, const char* name, double period, const char* userData) {
                    return createTimer(self, name, period, userData, true);
                },
            "(name, period, text): the same with a user text.")
        .method("get",
                [](TimerCore& self, const char* name) {
                    TimerItem* timer = self.find(name);
                    // A missing name was already logged by find(), so only a name that was not
                    // found is reported here.
                    if (!timer && name) {
                        if (self.caller())
                            self.caller()->printCallSite();
                        logger().scriptError(" Cannot find timer [%s]", name);
                    }
                    return timer;
                },
            "The timer of that name (case matters); nil, logged, when there is none.")
        .method("test", [](const TimerCore& self, const char* name) { return self.find(name) != nullptr; },
            "Whether a timer of that name exists.")
        .method("delete", [](TimerCore& self, const char* name) { return self.remove_element(name); },
            "Stops the timer of that name (it is removed at the next update); false, logged, when there is none "
            "or it is running its own handler.")
        .method("count", &TimerCore::count, "The number of timers.")
        .classof("TimerCore");

    bind::ClassBuilder<TimerCoreAPI>(L, "TimerCoreAPI")
        .method("get", &TimerCoreAPI::get, "The current scene's timers; nil, logged, without a current scene.")
        .method("getGlobal", &TimerCoreAPI::getGlobal,
            "The game's own timers, which a restore deletes (see the introduction).")
        .classof("TimerCoreAPI")
        .note("`get` has the current scene's timers (nil without a current scene); `getGlobal` has the "
              "game's.");
    // Published after the three classes, since scripts reach TimerCore and TimerItem objects
    // through it.
    bind::Module(L).global("timersAPI", *this, "The script timers: the game's and the current scene's.");
}

} // namespace kv
