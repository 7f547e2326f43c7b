#include "app/GameEnvironment.h"

#include "platform/gfx/GfxBackends.h"
#include "platform/registry/Registry.h"
#include "platform/web/WebLauncher.h"
#include "platform/window/MessageBox.h"
#include "platform/window/WindowSystem.h"

#include <cstdio>

namespace kv {

GameEnvironment GameEnvironment::system()
{
    GameEnvironment environment;
    environment.openWindowSystem = [] { return platform::openWindowSystem(); };
    environment.openGfxSystem = [](platform::Window* window) {
        return window ? platform::openGfxOnWindow(*window) : platform::openProbeGfx();
    };
    environment.openInputSystem = platform::openInputSystem;
    environment.openAudioDevice = platform::createSdlAudioDevice;
    environment.registry = &platform::systemRegistry();
    environment.messageBox = &platform::systemMessageBox();
    environment.webLauncher = &platform::systemWebLauncher();
    environment.tellUser = [](const std::string& line) {
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    };
    return environment;
}

} // namespace kv
