// An OpenGL context with no display and no window at all, on Mesa's
// surfaceless EGL platform: for tests, benchmarks and headless runs.
#pragma once

#include "platform/gfx/gl/GlContext.h"

#include <memory>

namespace kv::platform {

class EglSurfacelessContext final : public GlContext {
public:
    // Null (with the reason logged) when no such context can be made.
    static std::unique_ptr<EglSurfacelessContext> create();
    ~EglSurfacelessContext() override;

    bool makeCurrent() override;
    bool hasWindow() const override { return false; }
    void drawableSize(int32_t* width, int32_t* height) const override;
    void swapBuffers() override;
    void setSwapInterval(int32_t) override {}
    bool setPresentation(bool, int32_t, int32_t, int32_t) override { return true; }
    void setGammaRamp(const GfxGammaRamp&) override {}
    void setCursorImage(const uint32_t*, int32_t, int32_t, int32_t, int32_t) override {}
    void showCursor(bool) override {}
    std::string describe() const override { return "EGL surfaceless"; }

private:
    EglSurfacelessContext(void* display, void* context) : display_(display), context_(context) {}

    void* display_;
    void* context_;
};

} // namespace kv::platform
