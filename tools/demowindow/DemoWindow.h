// A window of its own for a demo tool, made the way the game makes its own:
// through the platform window system, ready for openGfxOnWindow, centred on
// the screen and shown. Closing it (or Ctrl-C) asks the demo to stop.
#pragma once

#include "platform/window/WindowSystem.h"

#include <cstdint>
#include <memory>

namespace kv {

class DemoWindow {
public:
    // Null (with the reason logged) when there is no display or no window.
    static std::unique_ptr<DemoWindow> open(const char* title, int32_t width, int32_t height);

    // Graphics systems and devices made on it must go before it does.
    platform::Window& window() { return *window_; }
    // The desktop's size on the main screen.
    platform::ScreenSize screenSize() const { return windows_->screenSize(); }
    // Handles the waiting events; true when one of them asked to close.
    bool closeRequested();

private:
    DemoWindow() = default;

    std::unique_ptr<platform::WindowSystem> windows_;
    std::unique_ptr<platform::Window> window_;
};

} // namespace kv
