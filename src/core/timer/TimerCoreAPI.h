// The scripts' way to the timer cores (global object timersAPI): the global
// core and the current scene's core. Registers the classes TimerCoreAPI,
// TimerAPI (a timer core) and Timer.
#pragma once

#include <functional>
#include <lua.hpp>

namespace kv {

class TimerCore;

class TimerCoreAPI {
public:
    // sceneCore answers the current scene's core, or null without a scene.
    TimerCoreAPI(TimerCore& global, std::function<TimerCore*()> sceneCore);

    // The current scene's core; null (logged) without a current scene.
    TimerCore* get() const;
    TimerCore& getGlobal() const { return global_; }

    // Binds the three classes and publishes this object as timersAPI.
    void registerScript(lua_State* L);

private:
    TimerCore& global_;
    std::function<TimerCore*()> sceneCore_;
};

} // namespace kv
