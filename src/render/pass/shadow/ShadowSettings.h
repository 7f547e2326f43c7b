// Section shadow of the settings, read once at start: the soft blur, the
// atlas's smallest slot, the shadow targets' largest sides, the size bounds
// below which casters lose priority, and the extra depth of a projection.
#pragma once

#include <cstdint>

namespace kv {

class IniConfig;

struct ShadowSettings {
    static constexpr int32_t DEFAULT_MIN_ITEM = 64;

    bool shadow_blur_disable = false;
    float shadow_blur_offset = 1.5f;
    // Read; nothing uses it.
    int32_t shadow_texture_min_size = 64;
    int32_t shadow_texture_min_item = DEFAULT_MIN_ITEM;
    int32_t shadow_texture_max_width = 4096;
    int32_t shadow_texture_max_height = 4096;
    int32_t shadow_soft_texture_max = 1024;
    float shadow_min_item_size1 = 1.0f;
    float shadow_min_item_size2 = 0.25f;
    float shadow_extra_offset = 0.0f;

    // Missing keys keep their defaults. A smallest slot below 1 would never
    // end the atlas's halving: it counts as the default, with a warning.
    static ShadowSettings read(const IniConfig& settings);
};

} // namespace kv
