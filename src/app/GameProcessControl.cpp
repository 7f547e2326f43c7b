#include "app/GameProcessControl.h"

#include "app/ThisMainLoop.h"
#include "core/log/Logger.h"
#include "core/time/TimeCore.h"

namespace kv {

void GameProcessControl::pause(bool on)
{
    logger().scriptInfo("Pause [%s]", on ? "ON" : "OFF");
    if (on == paused())
        return;
    if (on)
        state_.stateFlags |= STATE_WINDOW_PAUSE;
    else
        state_.stateFlags &= ~uint32_t{STATE_WINDOW_PAUSE};
    clocks_.game.paused = on;
}

void GameProcessControl::requestExit(int32_t code)
{
    // The first reason to end the game is the one the process reports: the
    // release runs the events still queued, and a quit among them must not
    // overwrite a closed window.
    if (state_.exitCode < 0)
        state_.exitCode = code;
    stopMainLoop();
}

void GameProcessControl::stopMainLoop()
{
    if (loop_)
        loop_->stopThread();
}

} // namespace kv
