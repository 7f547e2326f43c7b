// The game core's script side: the switch that blocks script events, the
// script engine, and the engine-side objects published to scripts as globals.
// It lives as long as the game core.
#pragma once

#include "core/script/EventSlots.h"
#include "core/script/StringPair.h"

#include <array>
#include <cstdint>
#include <memory>

namespace kv {

class ScriptEngine;
class ScriptHost;

// The objects the context publishes (the trigger's handler names, the screen
// actions' buffer, the world's event slots); the animation, morph,
// intersection and world objects join them as their subsystems arrive.
struct ScriptPublished {
    StringPair trigger; // onEnter, onLeave
    EventSlots worldEvents;
    std::array<uint8_t, 128> actions{};
};

class ScriptContext {
public:
    explicit ScriptContext(ScriptHost& host);
    ~ScriptContext();
    ScriptContext(const ScriptContext&) = delete;
    ScriptContext& operator=(const ScriptContext&) = delete;

    // While set, posted events are refused and ScriptEngine::run and
    // ScriptEngine::test return true without calling anything.
    bool eventsBlocked() const { return eventsBlocked_; }
    void setEventsBlocked(bool blocked) { eventsBlocked_ = blocked; }

    ScriptEngine& engine() { return *engine_; }
    ScriptPublished& published() { return *published_; }

private:
    bool eventsBlocked_ = false;
    std::unique_ptr<ScriptEngine> engine_;
    std::unique_ptr<ScriptPublished> published_;
};

} // namespace kv
