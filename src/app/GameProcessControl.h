// The process-wide switches the window, the world and the renderer pull: the
// pause when the window loses activation, and the end of the pump.
#pragma once

#include "app/GameState.h"

#include <cstdint>
#include <memory>

namespace kv {

class ThisMainLoop;
class TimeCore;

class GameProcessControl {
public:
    // `loop` is made after the parts that end it.
    GameProcessControl(GameProcessState& state, TimeCore& clocks, const std::unique_ptr<ThisMainLoop>& loop)
        : state_(state), clocks_(clocks), loop_(loop)
    {
    }

    GameProcessState& state() { return state_; }
    const GameProcessState& state() const { return state_; }
    // Pause because the window lost activation (state bit 0x4, game clock).
    void pause(bool on);
    bool paused() const { return (state_.stateFlags & STATE_WINDOW_PAUSE) != 0; }
    // Ends the pump; the first reason given is the one the process reports.
    void requestExit(int32_t code);
    void stopMainLoop();

private:
    GameProcessState& state_;
    TimeCore& clocks_;
    const std::unique_ptr<ThisMainLoop>& loop_;
};

} // namespace kv
