// The renderer settings an element's skin update reads: whether far elements
// of the fixed pipeline upload their skins only every few frames, and the
// period for each level of detail. The model reads them with its other
// settings and hands them over.
#pragma once

#include <array>
#include <cstdint>

namespace kv {

struct ModelElementSettings {
    // render_ffp.enable_ffp_animation_lod_update
    bool ffpAnimationLodUpdate = false;
    // render_ffp.ffp_animation_lod_update_period, one per level of detail.
    std::array<int32_t, 3> ffpAnimationLodUpdatePeriod {1, 2, 4};
};

} // namespace kv
