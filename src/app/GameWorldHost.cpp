// The game core as the world object's host (the pauses, the clipboard, the
// loose textures and the world's event slots), and the script events the
// game adds on its own.
#include "app/GameCore.h"

#include "app/ThisMainWindow.h"
#include "core/log/Logger.h"
#include "core/script/ScriptContext.h"
#include "core/script/ScriptEngine.h"
#include "core/script/ScriptEvent.h"
#include "core/time/CurrentTime.h"
#include "core/time/TimeCore.h"
#include "platform/window/WindowSystem.h"
#include "render/frame/RenderCore.h"
#include "render/resource/texture/TextureManager.h"

namespace kv {

bool GameCore::addScriptEvent(ScriptEvent& event, const char* source)
{
    logger().info("%s: Add script event %s", source, event.callText().c_str());
    script_->engine().queueEvent(event);
    return true;
}

bool GameCore::gameClockPaused() const
{
    return clocks_->game.paused;
}

void GameCore::setGameClockPaused(bool on)
{
    clocks_->game.paused = on;
}

platform::Clipboard* GameCore::clipboard()
{
    platform::WindowSystem* system = mainWindow_ ? mainWindow_->windowSystem() : nullptr;
    return system ? &system->clipboard() : nullptr;
}

bool GameCore::importExternalTexture(const char* path)
{
    return path && render_->textures().registerExternal(path, true);
}

EventSlots& GameCore::worldEvents()
{
    return script_->published().worldEvents;
}

lua_State* GameCore::worldScriptState()
{
    return script_->engine().state();
}

void GameCore::setWorldCameraMode(int32_t mode)
{
    (void)setCameraMode(mode, CurrentTime(*clocks_, -1.0));
}

bool GameCore::worldEventsBlocked() const
{
    return script_->eventsBlocked();
}

} // namespace kv
