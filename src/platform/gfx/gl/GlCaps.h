// What the current OpenGL context offers, read once and turned into the
// capabilities the renderer asks about.
#pragma once

#include "platform/gfx/GfxCaps.h"

namespace kv::platform {

struct GlLimits {
    GfxCaps caps;
    int32_t maxSamples = 0;
    bool s3tc = false;
    bool anisotropic = false;
    bool clipControl = false;
    char renderer[128] = {};
    char version[128] = {};
};

// Whether the anisotropic filter of the renderer named `renderer` (the
// context's GL_RENDERER) does bounded work per lookup. Mesa's llvmpipe does
// not: it visits every texel of the footprint's bounding box at the chosen
// level, and takes the footprint from the differences of the coordinates
// across each pixel quad, so neither the maximum anisotropy nor explicit
// gradients or levels bound it. A textured triangle seen almost edge-on
// spreads its coordinates over a sliver a fraction of a pixel wide: at a
// hundredth of a pixel one lookup takes seconds, and narrower slivers, which
// any turning model shows now and then, stall the frame for good. There
// the device offers no anisotropic filtering, and lookups filter trilinearly.
bool glAnisotropyBounded(const char* renderer);

// Reads the limits of the context that is current; false when it is not a
// 4.5 context with clip control.
[[nodiscard]] bool glQueryLimits(GlLimits* limits);

} // namespace kv::platform
