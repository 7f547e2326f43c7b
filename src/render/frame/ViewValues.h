// The game's sixteen view values: what the current scene's sky hands to
// the renderer and the cameras every frame. Slots 0-7 the depth of field,
// 8-10 the bloom of the bright pass, 11 and 12 the fog's near and far
// distances, 13-15 the horizon colour (the clear colour and the fog's).
#pragma once

#include <array>
#include <cstddef>

namespace kv {

using ViewValues = std::array<float, 16>;

// Before any sky wrote them.
inline constexpr ViewValues VIEW_VALUES_INITIAL = {
    0.5f, 6.0f, 50.0f, 0.8f, 0.1f, -2.0f, 4.0f, 4.0f, 0.4f, 1.0f, 0.9f, 1000.0f, 3000.0f, 1.0f, 1.0f, 1.0f};
inline constexpr size_t VIEW_BLOOM = 8;
inline constexpr size_t VIEW_FOG_NEAR = 11;
inline constexpr size_t VIEW_FOG_FAR = 12;
inline constexpr size_t VIEW_HORIZON = 13;

} // namespace kv
