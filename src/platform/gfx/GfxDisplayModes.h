// Display-mode lists as adapters offer them: at least 640x480, each mode once,
// smallest first (then by refresh rate).
#pragma once

#include "platform/gfx/GfxTypes.h"

#include <vector>

namespace kv::platform {

inline constexpr int32_t GFX_MIN_MODE_WIDTH = 640;
inline constexpr int32_t GFX_MIN_MODE_HEIGHT = 480;

std::vector<GfxDisplayMode> gfxFilterModes(const std::vector<GfxDisplayMode>& modes);
// The modes of one format out of a filtered list.
std::vector<GfxDisplayMode> gfxModesOfFormat(const std::vector<GfxDisplayMode>& modes, GfxFormat format);

} // namespace kv::platform
