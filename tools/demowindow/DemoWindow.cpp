/*
 * Opens a centred window through the platform layer and reports when it is asked to close. A
 * failure at any step of open returns null, and what was made so far is released with the
 * half-built object.
 */
#include "demowindow/DemoWindow.h"

#include "platform/gfx/GfxBackends.h"
#include "platform/log/LogSink.h"

#include <algorithm>

namespace kv {

std::unique_ptr<DemoWindow> DemoWindow::open(const char* title, int32_t width, int32_t height)
{
    std::unique_ptr<DemoWindow> demo(new DemoWindow());
    demo->windows_ = platform::openWindowSystem();
    if (!demo->windows_) {
        platform::logError("Can't open a window: %s", "no display");
        return nullptr;
    }
    if (!platform::prepareGfxWindows())
        return nullptr;
    const platform::ScreenSize screen = demo->windows_->screenSize();
    platform::WindowSpec request;
    request.title = title;
    // A 1920 wide screen and an 800 wide window give a left edge of 560; a window larger than the
    // screen starts at 0 instead of a negative position.
    request.rect = {std::max(0, (screen.width - width) / 2), std::max(0, (screen.height - height) / 2), width, height};
    demo->window_ = demo->windows_->createWindow(request);
    if (!demo->window_) {
        platform::logError("Can't open a window of %ix%i", width, height);
        return nullptr;
    }
    demo->window_->show();
    return demo;
}

bool DemoWindow::closeRequested()
{
    bool requested = false;
    platform::WindowEvent event;
    // Goes on after a close request, so no waiting event is left behind.
    while (windows_->pollEvent(event)) {
        if (event.type == platform::WindowEventType::CLOSE_REQUESTED ||
            event.type == platform::WindowEventType::QUIT_REQUESTED)
            requested = true;
    }
    return requested;
}

} // namespace kv
