/*
 * Redirects drawing into another surface for the length of one pass. beginScene saves the device's
 * target, depth buffer and viewport, binds the pass's own and starts a scene; endScene finishes it
 * and puts the saved three back. The inScene_ flag pairs the two calls, so passes of one object
 * cannot nest.
 */
#include "render/pass/target/RenderToSurface.h"

namespace kv {

using namespace platform;

std::unique_ptr<RenderToSurface> RenderToSurface::create(GfxDevice& device, int32_t width, int32_t height,
    GfxFormat format, bool depthStencil, GfxFormat depthFormat, GfxResult* result)
{
    std::unique_ptr<RenderToSurface> renderer(new RenderToSurface(device, width, height, format));
    *result = GFX_OK;
    if (depthStencil) {
        *result = device.createDepthStencilSurface(width, height, depthFormat, GFX_MULTISAMPLE_NONE, 0,
            &renderer->depth_);
        if (gfxFailed(*result)) {
            return nullptr;
        }
    }
    return renderer;
}

GfxResult RenderToSurface::beginScene(GfxSurface* surface, const GfxViewport* viewport)
{
    if (inScene_ || surface == nullptr) {
        return GFX_ERR_INVALID_CALL;
    }
    savedTarget_ = device_.renderTarget(0);
    savedDepth_ = device_.depthStencilSurface();
    savedViewport_ = device_.viewport();
    GfxResult result = device_.setRenderTarget(0, surface);
    if (gfxSucceeded(result)) {
        // Null when the object was made without a depth buffer, so the frame's own is not left
        // bound for the pass.
        result = device_.setDepthStencilSurface(depth_.get());
    }
    if (gfxSucceeded(result) && viewport != nullptr) {
        result = device_.setViewport(*viewport);
    }
    if (gfxSucceeded(result)) {
        result = device_.beginScene();
    }
    if (gfxFailed(result)) {
        // The first failure is what the caller sees; putting the saved
        // targets back is all that can still be done.
        (void)restoreTargets();
        return result;
    }
    inScene_ = true;
    return GFX_OK;
}

GfxResult RenderToSurface::endScene()
{
    if (!inScene_) {
        return GFX_ERR_INVALID_CALL;
    }
    // Cleared before the device is asked, so a refusal still leaves the object ready for another
    // beginScene.
    inScene_ = false;
    const GfxResult ended = device_.endScene();
    const GfxResult restored = restoreTargets();
    return gfxFailed(ended) ? ended : restored;
}

GfxResult RenderToSurface::restoreTargets()
{
    // All three are tried even when an earlier one fails; the results are weighed afterwards.
    GfxResult result = device_.setRenderTarget(0, savedTarget_);
    const GfxResult depth = device_.setDepthStencilSurface(savedDepth_);
    const GfxResult viewport = device_.setViewport(savedViewport_);
    if (gfxSucceeded(result)) {
        result = gfxSucceeded(depth) ? viewport : depth;
    }
    return result;
}

} // namespace kv
