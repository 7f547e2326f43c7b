// The window system's one event pump hands the input devices their events:
// an input backend registers here and sees every SDL event first. Events it
// takes (keys, the mouse, joysticks) go no further; the others, focus
// changes included, still become window events. Platform-internal.
#pragma once

#include <SDL.h>

namespace kv::platform {

class SdlInputListener {
public:
    // True when the event belongs to the input devices alone.
    virtual bool takeSdlEvent(const SDL_Event& event) = 0;

protected:
    ~SdlInputListener() = default;
};

// One listener at a time; null removes it.
void setSdlInputListener(SdlInputListener* listener);

} // namespace kv::platform
