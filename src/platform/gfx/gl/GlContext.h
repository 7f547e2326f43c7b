// A current OpenGL 4.5 compatibility context, with or without a window. The
// GL device draws into framebuffers of its own and, when there is a window,
// copies the finished frame into it on present.
#pragma once

#include "platform/gfx/GfxTypes.h"

#include <cstdint>
#include <string>

namespace kv::platform {

class GlContext {
public:
    virtual ~GlContext() = default;

    [[nodiscard]] virtual bool makeCurrent() = 0;
    // False for a context without a window (tests, headless runs).
    virtual bool hasWindow() const = 0;
    // Pixels of the window's drawable; 0x0 without a window.
    virtual void drawableSize(int32_t* width, int32_t* height) const = 0;
    virtual void swapBuffers() = 0;
    // 0 immediate, 1 every refresh, n every n-th where the driver can.
    virtual void setSwapInterval(int32_t interval) = 0;
    // Sizes the window for a back buffer; full screen takes the display mode.
    [[nodiscard]] virtual bool setPresentation(bool windowed, int32_t width, int32_t height, int32_t refreshRate) = 0;
    virtual void setGammaRamp(const GfxGammaRamp& ramp) = 0;
    // The cursor image: width x height pixels of 0xAARRGGBB, row 0 on top.
    virtual void setCursorImage(const uint32_t* pixels, int32_t width, int32_t height, int32_t hotSpotX,
        int32_t hotSpotY) = 0;
    virtual void showCursor(bool show) = 0;
    // "EGL surfaceless", "SDL window" and so on, for logs.
    virtual std::string describe() const = 0;

    // Set while a device draws through this context; a second one is refused.
    bool inUse() const { return inUse_; }
    void setInUse(bool inUse) { inUse_ = inUse; }

private:
    bool inUse_ = false;
};

} // namespace kv::platform
