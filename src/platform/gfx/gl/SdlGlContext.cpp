/*
 * Creates and owns a GL context on an SDL window and carries the window's presentation, gamma and
 * cursor calls to SDL. The create functions set the GL attributes first, then attach makes the
 * context and makes it current; if a step fails, the half-built object is destroyed and null
 * returned. GL calls may be queued elsewhere, so they are settled before the context is changed,
 * swapped or deleted.
 */
#include "platform/gfx/gl/SdlGlContext.h"
#include "platform/gfx/gl/GlCallGate.h"

#include "platform/process/GlDriverResidency.h"
#include "platform/log/LogSink.h"
#include "platform/window/SdlWindowHandle.h"

#include <SDL.h>

#include <vector>

namespace kv::platform {

bool SdlGlContext::prepareAttributes()
{
    if ((SDL_WasInit(SDL_INIT_VIDEO) & SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return logError("Can't create GL window context: %s", SDL_GetError());
    }
    // SDL reads the version and profile when the context is created, but the buffer sizes when the
    // window is created, so the latter have no effect on a window that already exists.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The device renders into framebuffers of its own; the window needs colour only.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    return true;
}

std::unique_ptr<SdlGlContext> SdlGlContext::createForWindow(SDL_Window* window)
{
    if (!window || !prepareAttributes()) {
        return nullptr;
    }
    std::unique_ptr<SdlGlContext> result(new SdlGlContext());
    return result->attach(window) ? std::move(result) : nullptr;
}

std::unique_ptr<SdlGlContext> SdlGlContext::createForWindow(Window& window)
{
    SDL_Window* handle = nativeHandle(window);
    if (!handle) {
        logError("Can't create GL window context: %s", "the window has no SDL window");
        return nullptr;
    }
    return createForWindow(handle);
}

std::unique_ptr<SdlGlContext> SdlGlContext::createWithWindow()
{
    if (!prepareAttributes()) {
        return nullptr;
    }
    SDL_Window* window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 64, 64,
        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
        logError("Can't create GL window context: %s", SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<SdlGlContext> result(new SdlGlContext());
    // Stored before attach, so that the destructor also destroys the window when attach fails.
    result->ownWindow_ = window;
    return result->attach(window) ? std::move(result) : nullptr;
}

bool SdlGlContext::attach(SDL_Window* window)
{
    window_ = window;
    // A new context becomes current: calls queued for the old one go first.
    glSettleQueuedCalls();
    context_ = SDL_GL_CreateContext(window);
    if (!context_) {
        return logError("Can't create GL 4.5 compatibility context: %s", SDL_GetError());
    }
    glKeepDriverLoaded();
    return makeCurrent();
}

// The context goes before the window it was made on, and queued calls are settled while it still
// exists. A window passed in by the caller is left alone.
SdlGlContext::~SdlGlContext()
{
    if (cursor_) {
        SDL_FreeCursor(cursor_);
    }
    if (context_) {
        glSettleQueuedCalls();
        SDL_GL_DeleteContext(context_);
    }
    if (ownWindow_) {
        SDL_DestroyWindow(ownWindow_);
    }
}

bool SdlGlContext::makeCurrent()
{
    glSettleQueuedCalls();
    return SDL_GL_MakeCurrent(window_, context_) == 0;
}

// The size is in pixels, which on a high-density display can exceed the window's own size. Both
// pointers must be valid.
void SdlGlContext::drawableSize(int32_t* width, int32_t* height) const
{
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    *width = w;
    *height = h;
}

void SdlGlContext::swapBuffers()
{
    // Queued draws belong to the frame being shown, so they must reach GL before the swap.
    glSettleQueuedCalls();
    SDL_GL_SwapWindow(window_);
}

// SDL applies the interval to the current context, so makeCurrent has to come first.
void SdlGlContext::setSwapInterval(int32_t interval)
{
    SDL_GL_SetSwapInterval(interval);
}

bool SdlGlContext::setPresentation(bool windowed, int32_t width, int32_t height, int32_t refreshRate)
{
    if (windowed) {
        // Full screen is left first, so that the size applies to the window on the desktop.
        SDL_SetWindowFullscreen(window_, 0);
        SDL_SetWindowSize(window_, width, height);
        return true;
    }
    SDL_DisplayMode mode {};
    mode.w = width;
    mode.h = height;
    mode.refresh_rate = refreshRate;
    SDL_DisplayMode closest {};
    const int display = SDL_GetWindowDisplayIndex(window_);
    // SDL picks a mode at least as large as the request, so 1000x700 can become 1024x768, and
    // returns null when none is large enough. The mode is set before the switch to full screen so
    // that the switch uses it. A window without a known display falls back to display 0.
    if (!SDL_GetClosestDisplayMode(display < 0 ? 0 : display, &mode, &closest)
        || SDL_SetWindowDisplayMode(window_, &closest) != 0 || SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) != 0) {
        return logError("Can't switch to full screen %ix%i: %s", width, height, SDL_GetError());
    }
    return true;
}

void SdlGlContext::setGammaRamp(const GfxGammaRamp& ramp)
{
    SDL_SetWindowGammaRamp(window_, ramp.red.data(), ramp.green.data(), ramp.blue.data());
}

void SdlGlContext::setCursorImage(const uint32_t* pixels, int32_t width, int32_t height, int32_t hotSpotX,
    int32_t hotSpotY)
{
    std::vector<uint32_t> copy(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height));
    // The height needs no test: equal pixel counts at an equal width give an equal height.
    if (cursor_ && copy == cursorPixels_ && width == cursorWidth_ && hotSpotX == cursorHotSpotX_
        && hotSpotY == cursorHotSpotY_) {
        SDL_SetCursor(cursor_);
        return;
    }
    // The surface borrows the pixels of `copy`, which must therefore stay in place until the
    // surface is freed. A 32 pixel wide image has rows of 128 bytes.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(copy.data(), width, height, 32, width * 4,
        SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        logWarning("Can't make cursor image: %s", SDL_GetError());
        return;
    }
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, hotSpotX, hotSpotY);
    SDL_FreeSurface(surface);
    if (!cursor) {
        if (!cursorFailureLogged_)
            logWarning("Can't make cursor: %s", SDL_GetError());
        cursorFailureLogged_ = true;
        return;
    }
    // The new cursor is in use before the old one is freed. The failure paths above return earlier
    // and keep the old cursor and its remembered picture.
    SDL_SetCursor(cursor);
    if (cursor_) {
        SDL_FreeCursor(cursor_);
    }
    cursor_ = cursor;
    cursorPixels_ = std::move(copy);
    cursorWidth_ = width;
    cursorHotSpotX_ = hotSpotX;
    cursorHotSpotY_ = hotSpotY;
}

void SdlGlContext::showCursor(bool show)
{
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

} // namespace kv::platform
