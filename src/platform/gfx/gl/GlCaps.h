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

// Reads the limits of the context that is current; false when it is not a
// 4.5 context with clip control.
[[nodiscard]] bool glQueryLimits(GlLimits* limits);

} // namespace kv::platform
