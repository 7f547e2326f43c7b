// How a sound reaches the scripts: calls the global function its onPlay or
// onStop slot names, with the sound as the one argument. The script layer
// implements it; tests use a fake.
#pragma once

namespace kv {

class Sound;

class SoundEventCaller {
public:
    virtual ~SoundEventCaller() = default;
    // True when the handler ran, or nothing was called (events are blocked
    // while a game loads, or no such function); false (logged) when it failed.
    virtual bool callHandler(const char* handler, Sound& sound) = 0;
};

} // namespace kv
