// How stored lights become fixed-pipeline lights (section render_ffp), and
// the detail level they are drawn at: at detail level 0 the fixed pipeline
// draws, and a point light reaches further there to make up for its cruder
// per-vertex lighting.
#pragma once

#include <cstdint>
#include <functional>

namespace kv {

class IniConfig;

struct FfpLightSettings {
    // fpp_diffuse_mult: multiplier of the fixed-pipeline diffuse colour.
    float diffuseMult = 1.5f;
    // ffp_light_radius_mult: range of a ranged light, times the stored radius
    // (point) or the distance (direct).
    float radiusMult = 3.0f;
    // ffp_light_touch_radius_mult: a point light's reach at detail level 0.
    float touchRadiusMult = 3.0f;
    // ffp_point_atten0..2: attenuation of a ranged point light.
    float attenuation0 = 0.5f;
    float attenuation1 = 0.0f;
    float attenuation2 = 0.02f;
    // The video settings' current detail level, asked each time; the game
    // sets it while its video core lives, without it lights are drawn at 2.
    std::function<int32_t()> detailLevel;

    int32_t details() const { return detailLevel ? detailLevel() : 2; }
};

// The one set every light reads.
FfpLightSettings& ffpLightSettings();

// Reads the render_ffp keys into ffpLightSettings(); missing keys keep their
// defaults, the detail level source is left alone.
void readFfpLightSettings(IniConfig& settings);

} // namespace kv
