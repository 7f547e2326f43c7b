#include "platform/env/Environment.h"
#include "platform/log/LogSink.h"
#include "platform/process/GlDriverResidency.h"
#include "platform/window/QuitSignals.h"
#include "platform/window/SdlEventTranslation.h"
#include "platform/window/SdlInputRouting.h"
#include "platform/window/SdlWindowHandle.h"
#include "platform/window/WindowSystem.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

namespace kv::platform {
namespace {

// Waiting is done in slices this long, so a quit signal is seen promptly even
// when the video driver's wait does not wake for it.
constexpr int32_t WAIT_SLICE_MILLISECONDS = 10;

SdlInputListener* inputListener = nullptr;

// The input devices see every event first; what they keep is no window event.
std::optional<WindowEvent> routeSdlEvent(const SDL_Event& event)
{
    if (inputListener && inputListener->takeSdlEvent(event))
        return std::nullopt;
    return translateSdlEvent(event);
}

class SdlWindow final : public Window {
public:
    explicit SdlWindow(SDL_Window* window) : window_(window) {}
    ~SdlWindow() override { SDL_DestroyWindow(window_); }
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    void setTitle(const std::string& utf8) override { SDL_SetWindowTitle(window_, utf8.c_str()); }
    std::string title() const override { return SDL_GetWindowTitle(window_); }

    WindowRect rect() const override
    {
        WindowRect rect;
        SDL_GetWindowPosition(window_, &rect.x, &rect.y);
        SDL_GetWindowSize(window_, &rect.width, &rect.height);
        return rect;
    }
    void place(const WindowRect& rect) override
    {
        SDL_SetWindowSize(window_, rect.width, rect.height);
        SDL_SetWindowPosition(window_, rect.x, rect.y);
    }
    bool setFullScreen(bool fullScreen) override
    {
        return SDL_SetWindowFullscreen(window_, fullScreen ? SDL_WINDOW_FULLSCREEN : 0) == 0;
    }
    bool fullScreen() const override { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }

    void show() override { SDL_ShowWindow(window_); }
    void hide() override { SDL_HideWindow(window_); }
    bool visible() const override { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN) != 0; }
    void minimize() override { SDL_MinimizeWindow(window_); }
    void restore() override { SDL_RestoreWindow(window_); }
    void setTopmost(bool topmost) override { SDL_SetWindowAlwaysOnTop(window_, topmost ? SDL_TRUE : SDL_FALSE); }
    void raise() override { SDL_RaiseWindow(window_); }

    ScreenSize clientSize() const override
    {
        ScreenSize size;
        SDL_GetWindowSize(window_, &size.width, &size.height);
        return size;
    }
    CursorPoint cursorPosition() const override
    {
        int x = 0;
        int y = 0;
        if (SDL_GetMouseFocus() == window_) {
            SDL_GetMouseState(&x, &y);
            return {x, y};
        }
        // Outside the window: the desktop's cursor less the client area's
        // corner (SDL places windows by their client area).
        SDL_GetGlobalMouseState(&x, &y);
        int left = 0;
        int top = 0;
        SDL_GetWindowPosition(window_, &left, &top);
        return {x - left, y - top};
    }
    void warpCursor(const CursorPoint& point) override { SDL_WarpMouseInWindow(window_, point.x, point.y); }

    SDL_Window* handle() const { return window_; }

private:
    SDL_Window* window_;
};

class SdlClipboard final : public Clipboard {
public:
    void setText(const std::string& utf8) override { SDL_SetClipboardText(utf8.c_str()); }

protected:
    std::optional<std::string> readText() override
    {
        if (!SDL_HasClipboardText())
            return std::nullopt;
        char* text = SDL_GetClipboardText();
        if (!text)
            return std::nullopt;
        std::string copy(text);
        SDL_free(text);
        if (copy.empty())
            return std::nullopt;
        return copy;
    }
};

class SdlWindowSystem final : public WindowSystem {
public:
    SdlWindowSystem() = default;
    ~SdlWindowSystem() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
    SdlWindowSystem(const SdlWindowSystem&) = delete;
    SdlWindowSystem& operator=(const SdlWindowSystem&) = delete;

    ScreenSize screenSize() const override
    {
        SDL_DisplayMode mode{};
        if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
            return {};
        return {mode.w, mode.h};
    }

    std::unique_ptr<Window> createWindow(const WindowSpec& request) override
    {
        Uint32 flags = SDL_WINDOW_HIDDEN;
        if (request.fullScreen)
            flags |= SDL_WINDOW_FULLSCREEN;
        if (request.openGL)
            flags |= SDL_WINDOW_OPENGL;
        SDL_Window* window = SDL_CreateWindow(request.title.c_str(), request.rect.x, request.rect.y, request.rect.width,
                                              request.rect.height, flags);
        if (!window)
            return nullptr;
        // A GL window may already have brought the driver in (the offscreen
        // video driver opens EGL for it); it must outlive the window too.
        if (request.openGL)
            glKeepDriverLoaded();
        return std::make_unique<SdlWindow>(window);
    }

    bool pollEvent(WindowEvent& event) override
    {
        if (takeQuitSignal()) {
            event = WindowEvent::of(WindowEventType::QUIT_REQUESTED);
            return true;
        }
        SDL_Event sdlEvent;
        while (SDL_PollEvent(&sdlEvent) != 0) {
            if (const std::optional<WindowEvent> translated = routeSdlEvent(sdlEvent)) {
                event = *translated;
                return true;
            }
        }
        return false;
    }

    bool waitEvent(WindowEvent& event, int32_t timeoutMilliseconds) override
    {
        const Uint64 deadline = SDL_GetTicks64() + static_cast<Uint64>(timeoutMilliseconds > 0 ? timeoutMilliseconds : 0);
        for (;;) {
            if (pollEvent(event))
                return true;
            const Uint64 now = SDL_GetTicks64();
            if (now >= deadline)
                return false;
            const auto slice = static_cast<int>(std::min<Uint64>(deadline - now, WAIT_SLICE_MILLISECONDS));
            SDL_Event sdlEvent;
            if (SDL_WaitEventTimeout(&sdlEvent, slice) != 0) {
                if (const std::optional<WindowEvent> translated = routeSdlEvent(sdlEvent)) {
                    event = *translated;
                    return true;
                }
            }
        }
    }

    void setCursorVisible(bool visible) override { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }
    Clipboard& clipboard() override { return clipboard_; }

private:
    SdlClipboard clipboard_;
};

} // namespace

void setSdlInputListener(SdlInputListener* listener)
{
    inputListener = listener;
}

std::unique_ptr<WindowSystem> openWindowSystem()
{
    // SDL reads the class name from the environment when the video subsystem
    // starts; the game's class is fixed.
    setenv("SDL_VIDEO_X11_WMCLASS", WINDOW_CLASS_NAME, 1);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", WINDOW_CLASS_NAME, 1);
    // The pump sees SIGINT and SIGTERM through our own handlers, and closing
    // the window is a request for the scripts, never a quit by itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        logError("Can't open the display: %s", SDL_GetError());
        return nullptr;
    }
    // Without a display SDL falls back to drivers that draw nowhere; a player
    // would see nothing, so they count only when the environment asks for them.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !environmentVariable("SDL_VIDEODRIVER")) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // A display that is named but refuses us (gone, or no authorization)
        // is a different fault from having none: say which one was tried.
        std::string named;
        for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
            if (const std::optional<std::string> value = environmentVariable(variable))
                named += (named.empty() ? "" : ", ") + std::string(variable) + "=" + *value;
        }
        if (named.empty())
            logError("No display to open a window on: DISPLAY and WAYLAND_DISPLAY name none "
                     "(SDL_VIDEODRIVER=offscreen runs without one)");
        else
            logError("Can't open the display named by %s (SDL_VIDEODRIVER=offscreen runs without one)", named.c_str());
        return nullptr;
    }
    installQuitSignalHandlers();
    return std::make_unique<SdlWindowSystem>();
}

SDL_Window* nativeHandle(Window& window)
{
    auto* sdlWindow = dynamic_cast<SdlWindow*>(&window);
    return sdlWindow ? sdlWindow->handle() : nullptr;
}

} // namespace kv::platform
