// The game view inside the back buffer. The game is made for landscape
// screens; on a display mode at most as wide as high (a portrait screen) the
// view keeps the aspect 1.25 and the rest of the back buffer stays black: a
// letter box above and below, or a pillar box at the sides. On any other
// mode, or with the fixed aspect switched off (render/fixed_aspect_ratio),
// the view is the whole back buffer. The video device and the passes fit
// their viewports with it, and the scene's cameras ask it too.
#pragma once

#include "platform/gfx/GfxTypes.h"

#include <cstdint>

namespace kv {

// The aspect a portrait mode's view keeps.
inline constexpr float PORTRAIT_VIEW_ASPECT = 1.25f;

// `viewport` fitted to the back buffer of `width` x `height` for a display
// mode of `modeWidth` x `modeHeight`; untouched when `fixedAspect` is off.
// The four fields it changes are truncated; depth is left as it is.
platform::GfxViewport fitViewportToAspect(platform::GfxViewport viewport, int32_t width, int32_t height,
                                          int32_t modeWidth, int32_t modeHeight, bool fixedAspect = true);

} // namespace kv
