/*
 * Fills a GameEnvironment with the platform's own services; the registry and message box are held
 * by address, while the window system opens only when its callback runs.
 */
#include "core/app/GameEnvironment.h"

#include "platform/registry/Registry.h"
#include "platform/window/MessageBox.h"
#include "platform/window/WindowSystem.h"

namespace kv {

GameEnvironment GameEnvironment::system()
{
    GameEnvironment environment;
    environment.openWindowSystem = [] { return platform::openWindowSystem(); };
    environment.registry = &platform::systemRegistry();
    environment.messageBox = &platform::systemMessageBox();
    return environment;
}

} // namespace kv
