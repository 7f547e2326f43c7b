/*
 * Answers the 2D layer's questions about the game by asking the commands, input, scripts, clocks
 * and video objects afresh on every call; no answer is kept between calls. These objects are held
 * by reference, so they must outlive the host.
 */
#include "app/GameStillFrameHost.h"

#include "app/GameCommands.h"
#include "core/script/ScriptContext.h"
#include "core/script/ScriptEngine.h"
#include "core/time/TimeCore.h"
#include "input/CameraModeRouting.h"
#include "input/InputCore.h"
#include "render/device/VideoCore.h"
#include "render/device/VideoDevice.h"

namespace kv {

// A caller's `buttons` is borrowed and must outlive the host; without one the host owns the
// desktop's. `buttons_` reads `desktopButtons_`, so that member has to stay declared first in the
// class.
GameStillFrameHost::GameStillFrameHost(GameCommands& commands, InputCore& input, ScriptContext& scripts,
    TimeCore& clocks, VideoCore& video, const platform::MouseButtonSwap* buttons)
    : commands_(commands), input_(input), scripts_(scripts), clocks_(clocks), video_(video),
      desktopButtons_(buttons ? nullptr : platform::openMouseButtonSwap()),
      buttons_(buttons ? buttons : desktopButtons_.get())
{
}

int32_t GameStillFrameHost::inputClass() const
{
    return inputClassByCameraMode(commands_.frameCameraMode());
}

int32_t GameStillFrameHost::cameraMode() const
{
    return commands_.frameCameraMode();
}

float GameStillFrameHost::cursorX() const
{
    return input_.virtualDevices().cursor().x;
}

float GameStillFrameHost::cursorY() const
{
    return input_.virtualDevices().cursor().y;
}

CurrentTime GameStillFrameHost::currentTime() const
{
    CurrentTime time(clocks_, -1.0);
    // World time is overwritten with game time, so an item reading either field follows the game
    // clock.
    time.world = time.game;
    return time;
}

lua_State* GameStillFrameHost::scriptState() const
{
    return scripts_.engine().state();
}

bool GameStillFrameHost::eventsBlocked() const
{
    return scripts_.eventsBlocked();
}

void GameStillFrameHost::printCallSite()
{
    scripts_.engine().printCallInfo();
}

bool GameStillFrameHost::lowDetail() const
{
    return video_.device().isLowDetail();
}

bool GameStillFrameHost::blurEnabled() const
{
    return !lowDetail();
}

} // namespace kv
