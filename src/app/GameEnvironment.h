// What the application stands on: the clock, the window system, the graphics
// layer, the audio output, the registry, the message box, where the
// executable and the user's folders are, and the build stamp. The real
// process takes the system's; tests give fakes.
#pragma once

#include "core/path/PathTable.h"
#include "platform/audio/NullAudioOutput.h"
#include "platform/input/InputSystem.h"
#include "platform/time/Clock.h"

#include <functional>
#include <memory>
#include <string>

namespace kv::platform {
class GfxSystem;
class MessageBox;
class MouseButtonSwap;
class Registry;
class WebLauncher;
class Window;
class WindowSystem;
} // namespace kv::platform

namespace kv {

struct GameEnvironment {
    platform::Clock* clock = &platform::systemClock();
    // Opens the desktop's window system; null when no display can be opened.
    std::function<std::unique_ptr<platform::WindowSystem>()> openWindowSystem;
    // Opens the graphics layer on the game's window; given none, on a probe
    // of its own that asks the displays and the driver before the window
    // exists. Null when it cannot be opened.
    std::function<std::unique_ptr<platform::GfxSystem>(platform::Window* window)> openGfxSystem;
    // Opens the input devices (fed by the window system's event pump).
    platform::InputSystemOpener openInputSystem;
    // Makes the sound system's audio device on its output; by default one
    // without a sound card, which plays nothing.
    platform::AudioDeviceFactory openAudioDevice = platform::createNullAudioDevice;
    const platform::Registry* registry = nullptr;
    platform::MessageBox* messageBox = nullptr;
    // Tells the user one line on the terminal (a start-up failure that ends
    // the process); null tells nobody.
    std::function<void(const std::string& line)> tellUser;
    PathStartup paths;
    // Folder of the single-instance lock; empty for the system's default.
    std::string instanceLockFolder;
    // Where game.openWeb sends addresses; null refuses them all.
    platform::WebLauncher* webLauncher = nullptr;
    // Whether the desktop swaps the mouse buttons; null asks the desktop.
    const platform::MouseButtonSwap* mouseButtons = nullptr;
    // "Build from: [%s]": when the executable was built, as ctime writes it.
    std::string buildStamp;

    // The running process's own environment.
    static GameEnvironment system();
};

} // namespace kv
