/*
 * Shrinks one dimension of the viewport to reach the portrait aspect and moves its origin by half
 * the space left over, so the view sits centred between the bars.
 */
#include "render/device/ViewportFit.h"

namespace kv {

platform::GfxViewport fitViewportToAspect(platform::GfxViewport viewport, int32_t width, int32_t height,
                                          int32_t modeWidth, int32_t modeHeight, bool fixedAspect)
{
    // A mode of no height has no aspect to fit.
    if (!fixedAspect || modeHeight <= 0 || modeWidth > modeHeight)
        return viewport;
    const float modeAspect = static_cast<float>(modeWidth) / static_cast<float>(modeHeight);
    const float target = PORTRAIT_VIEW_ASPECT;
    if (target == modeAspect)
        return viewport;
    if (target < modeAspect) {
        viewport.x = static_cast<int32_t>((static_cast<float>(width) - target * static_cast<float>(height)) / 2.0f);
        viewport.width = static_cast<int32_t>(target * static_cast<float>(height));
    } else {
        // A back buffer and mode of 768 x 1024 keep the full width: 768 / 1.25 is 614.4, so the
        // height becomes 614 and y is 409.6 / 2, cut to 204.
        viewport.y = static_cast<int32_t>((static_cast<float>(height) - static_cast<float>(width) / target) / 2.0f);
        viewport.height = static_cast<int32_t>(static_cast<float>(width) / target);
    }
    return viewport;
}

} // namespace kv
