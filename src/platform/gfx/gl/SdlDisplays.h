// The displays SDL sees, as adapters: each display's modes and desktop mode.
#pragma once

#include "platform/gfx/gl/GlSystem.h"

namespace kv::platform {

// Starts SDL's video subsystem when needed; empty (logged) when it cannot.
std::vector<GfxDisplayInfo> sdlDisplays();

} // namespace kv::platform
