// What the 2D layer asks of the game around it: who takes the pointer now,
// where the pointer is, the script engine its items call handlers on, the
// game clock its effects run on, and the video settings its drawing follows.
// The game core implements it; tests fake it.
#pragma once

#include "core/time/CurrentTime.h"

#include <cstdint>

struct lua_State;

namespace kv {

class StillFrameHost {
public:
    virtual ~StillFrameHost() = default;

    // The input class of the effective camera mode: items take the pointer
    // only in classes 2 and 3.
    virtual int32_t inputClass() const = 0;
    // The effective camera mode (6 suppresses the effect layer).
    virtual int32_t cameraMode() const = 0;
    // The virtual pointer on the 1024 x 768 screen.
    virtual float cursorX() const = 0;
    virtual float cursorY() const = 0;
    // Whether the desktop swaps the primary and secondary mouse buttons.
    virtual bool mouseButtonsSwapped() const = 0;
    // The game clock as it stands, for drawing.
    virtual CurrentTime currentTime() const = 0;

    // The script state handlers run on (none: nothing is called).
    virtual lua_State* scriptState() const = 0;
    virtual bool eventsBlocked() const = 0;
    // Logs the script's current call position, before a refusal.
    virtual void printCallSite() = 0;

    virtual bool lowDetail() const = 0;
    // Whether the blur copies of effects are drawn.
    virtual bool blurEnabled() const = 0;
    virtual int32_t textureQuality() const = 0;
};

} // namespace kv
