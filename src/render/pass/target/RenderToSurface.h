// Draws into a surface for one pass and leaves the frame's targets as they
// were, so an off-frame pass can run in the middle of a frame: between
// beginScene and endScene the surface
// is the render target with the object's own depth buffer (when it was made
// with one) and the pass's viewport; endScene puts back the target, depth
// buffer and viewport that were bound before.
#pragma once

#include "platform/gfx/GfxDevice.h"

#include <memory>

namespace kv {

class RenderToSurface {
public:
    // Null, with the device's result in `result`, when the depth buffer
    // cannot be created.
    static std::unique_ptr<RenderToSurface> create(platform::GfxDevice& device, int32_t width, int32_t height,
        platform::GfxFormat format, bool depthStencil, platform::GfxFormat depthFormat, platform::GfxResult* result);

    // GFX_ERR_INVALID_CALL while a pass is running or for a surface of
    // another device's making; the device's result when it refuses.
    platform::GfxResult beginScene(platform::GfxSurface* surface, const platform::GfxViewport* viewport);
    platform::GfxResult endScene();

    bool inScene() const { return inScene_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    platform::GfxFormat format() const { return format_; }

private:
    RenderToSurface(platform::GfxDevice& device, int32_t width, int32_t height, platform::GfxFormat format)
        : device_(device), width_(width), height_(height), format_(format)
    {
    }

    // Puts back the target, depth surface and viewport saved by beginScene;
    // the first refusal, or GFX_OK.
    platform::GfxResult restoreTargets();

    platform::GfxDevice& device_;
    int32_t width_;
    int32_t height_;
    platform::GfxFormat format_;
    std::unique_ptr<platform::GfxSurface> depth_;
    bool inScene_ = false;
    platform::GfxSurface* savedTarget_ = nullptr;
    platform::GfxSurface* savedDepth_ = nullptr;
    platform::GfxViewport savedViewport_;
};

} // namespace kv
