// The desktop the game runs on: its screen size, the game's one top-level
// window, the events that concern it, the mouse cursor and the clipboard.
//
// The engine decides where the window goes and what each event means; the
// window system only reports and obeys. The real backend is SDL
// (openWindowSystem); tests of the engine use FakeWindowSystem.
#pragma once

#include "platform/window/Clipboard.h"
#include "platform/window/WindowEvent.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kv::platform {

struct ScreenSize {
    int32_t width = 0;
    int32_t height = 0;
};

struct WindowRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const WindowRect&) const = default;
};

// A point of the window's client area, from its top-left corner; may lie
// outside it.
struct CursorPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const CursorPoint&) const = default;
};

struct WindowSpec {
    std::string title; // UTF-8
    WindowRect rect;
    bool fullScreen = false;
    // The renderer draws into the window with OpenGL; must be chosen at
    // creation.
    bool openGL = true;
};

// A window of the game: fixed-size when windowed (no resizing, no maximizing),
// a caption with a close button and a minimize button.
class Window {
public:
    virtual ~Window() = default;

    virtual void setTitle(const std::string& utf8) = 0;
    virtual std::string title() const = 0;

    virtual WindowRect rect() const = 0;
    // Moves and sizes the window (the display mode's size in full-screen form).
    virtual void place(const WindowRect& rect) = 0;
    // Switches between full-screen and windowed form; false when refused.
    [[nodiscard]] virtual bool setFullScreen(bool fullScreen) = 0;
    virtual bool fullScreen() const = 0;

    virtual void show() = 0;
    virtual void hide() = 0;
    virtual bool visible() const = 0;
    virtual void minimize() = 0;
    virtual void restore() = 0;
    // Kept above other windows (or not), without moving or sizing it.
    virtual void setTopmost(bool topmost) = 0;
    // Brings the window to the front and asks for the focus.
    virtual void raise() = 0;

    // The size of the client area (the display mode's size in full-screen form).
    virtual ScreenSize clientSize() const = 0;
    // Where the system cursor is, relative to the client area.
    virtual CursorPoint cursorPosition() const = 0;
    // Moves the system cursor to a point of the client area.
    virtual void warpCursor(const CursorPoint& point) = 0;
};

class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // The desktop's size on the main screen.
    virtual ScreenSize screenSize() const = 0;
    // Null when the window cannot be made. Windows must not outlive the
    // window system.
    virtual std::unique_ptr<Window> createWindow(const WindowSpec& request) = 0;

    // The next event, without waiting; false when none is waiting.
    virtual bool pollEvent(WindowEvent& event) = 0;
    // Waits up to `timeoutMilliseconds` for the next event.
    virtual bool waitEvent(WindowEvent& event, int32_t timeoutMilliseconds) = 0;

    virtual void setCursorVisible(bool visible) = 0;
    virtual Clipboard& clipboard() = 0;
};

// The window class name the desktop sees (X11 WM_CLASS, Wayland app id).
inline constexpr const char* WINDOW_CLASS_NAME = "GameDirect3D";

// SDL's video subsystem on the desktop the environment names (X11, Wayland,
// or SDL_VIDEODRIVER=offscreen for headless runs). Null when no display can
// be opened. One at a time per process. SIGINT and SIGTERM become
// QUIT_REQUESTED events from then on.
std::unique_ptr<WindowSystem> openWindowSystem();

} // namespace kv::platform
