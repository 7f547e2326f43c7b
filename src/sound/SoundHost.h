// What the sound system asks of the game: the current scene's name (for its
// alias table), the global script variables, the listener's pose, the
// engine's state word and the scene's waypoints. The application implements it.
#pragma once

#include "platform/audio/AudioTypes.h"

#include <cstdint>
#include <string>

namespace kv {

class ScriptVariable;

// The world pose the listener takes: its origin and its second and third axes.
struct SoundListenerPose {
    platform::AudioVector origin;
    platform::AudioVector secondAxis;
    platform::AudioVector thirdAxis;
};

class SoundHost {
public:
    virtual ~SoundHost() = default;
    // The scene whose alias table is searched first.
    virtual std::string currentSceneName() const = 0;
    // The root of the global script variables, or null.
    virtual ScriptVariable* globalVariables() = 0;
    // The active scene's current camera; false when there is none (the
    // listener stays where it was).
    virtual bool listenerPose(SoundListenerPose& pose) = 0;
    // The application's state word (bit 31: quiet release).
    virtual uint32_t stateFlags() const = 0;
    // The position of a waypoint of the current scene; false when it has
    // none of that name.
    virtual bool findWaypoint(const std::string&, platform::AudioVector&) { return false; }
    // The scripts' event block, set while a scene loads. Deleting every
    // sound lifts it for its own run, so that onStop handlers are heard,
    // and puts it back afterwards.
    virtual bool scriptEventsBlocked() const { return false; }
    virtual void setScriptEventsBlocked(bool) {}
    // Runs the script events queued so far, at once.
    virtual void dispatchScriptEvents() {}
};

} // namespace kv
