// Calls sound event handlers in a Lua state, with the sound pushed as class
// "Sound". Every call is skipped while the script engine blocks events.
#pragma once

#include "sound/SoundEventCaller.h"

#include <functional>
#include <lua.hpp>

namespace kv {

class LuaSoundCaller final : public SoundEventCaller {
public:
    struct Hooks {
        std::function<lua_State*()> state;   // null state: nothing is called
        std::function<bool()> eventsBlocked; // may be empty
    };

    explicit LuaSoundCaller(Hooks hooks) : hooks_(std::move(hooks)) {}

    bool callHandler(const char* handler, Sound& sound) override;

private:
    Hooks hooks_;
};

} // namespace kv
