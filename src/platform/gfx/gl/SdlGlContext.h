// An OpenGL context on an SDL window: one the window system made and keeps,
// or a hidden one of the context's own, which lets the displays and the
// driver's capabilities be asked before the game's window exists. Callers
// above the platform reach it through GfxBackends.
#pragma once

#include "platform/gfx/gl/GlContext.h"

#include <cstdint>
#include <memory>
#include <vector>

struct SDL_Window;
struct SDL_Cursor;

namespace kv::platform {

class Window;

class SdlGlContext final : public GlContext {
public:
    // The window must have been created with SDL_WINDOW_OPENGL; it stays the
    // caller's. Null (with the reason logged) on failure.
    static std::unique_ptr<SdlGlContext> createForWindow(SDL_Window* window);
    // The game's window from the window system (made with its openGL flag).
    static std::unique_ptr<SdlGlContext> createForWindow(Window& window);
    // A context on a hidden window of its own, which is never shown and
    // goes with the context. Null (with the reason logged) on failure.
    static std::unique_ptr<SdlGlContext> createWithWindow();
    ~SdlGlContext() override;

    bool makeCurrent() override;
    bool hasWindow() const override { return true; }
    void drawableSize(int32_t* width, int32_t* height) const override;
    void swapBuffers() override;
    void setSwapInterval(int32_t interval) override;
    bool setPresentation(bool windowed, int32_t width, int32_t height, int32_t refreshRate) override;
    void setGammaRamp(const GfxGammaRamp& ramp) override;
    void setCursorImage(const uint32_t* pixels, int32_t width, int32_t height, int32_t hotSpotX,
        int32_t hotSpotY) override;
    void showCursor(bool show) override;
    std::string describe() const override { return "SDL window"; }

    SDL_Window* window() const { return window_; }

    // Chooses the pixel format of windows made from now on; call before the
    // game's window is created.
    [[nodiscard]] static bool prepareAttributes();

private:
    SdlGlContext() = default;
    [[nodiscard]] bool attach(SDL_Window* window);

    SDL_Window* window_ = nullptr;
    // The hidden window made by createWithWindow; null for a window of the
    // window system.
    SDL_Window* ownWindow_ = nullptr;
    void* context_ = nullptr;
    SDL_Cursor* cursor_ = nullptr;
    // The picture behind cursor_: the same picture again makes no new cursor.
    std::vector<uint32_t> cursorPixels_;
    int32_t cursorWidth_ = 0;
    int32_t cursorHotSpotX_ = 0;
    int32_t cursorHotSpotY_ = 0;
    // A video driver without cursors refuses every picture: one warning says so.
    bool cursorFailureLogged_ = false;
};

} // namespace kv::platform
