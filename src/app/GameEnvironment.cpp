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
    environment.openWindowSystem = []() -> std::unique_ptr<platform::WindowSystem> {
        std::unique_ptr<platform::WindowSystem> system = platform::openWindowSystem();
        // The drawing device needs its pixel format chosen before the game's
        // window exists. Without it the device still opens, with the driver's
        // default pixel format. A game on a window system of its own (tests,
        // fakes) leaves the desktop's video untouched.
        if (system)
            (void)platform::prepareGfxWindows();
        return system;
    };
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
