// How the fixed-function passes draw water without shaders: three scrolling
// wave layers, a blend that swings with time, and switches for the overlay,
// lighting and the two water passes. Section render_ffp, read once with the
// renderer's settings.
#pragma once

#include <array>

namespace kv {

class IniConfig;

struct FixedWaterSettings {
    std::array<float, 3> waveScale {1.0f, 0.75f, 0.5f};
    std::array<float, 3> waveSpeedX {0.1f, -0.1f, 0.015f};
    std::array<float, 3> waveSpeedY {-0.05f, 0.1f, -0.005f};
    float blendSpeed = 4.0f;
    float blendAmp = 0.1f;
    float blendBase = 0.5f;
    bool disableOverlayRender = false;
    bool disableLighting = false;
    bool disableWaterAmbient = false;
    bool disableWaterLightpass = true;
};

// The sixteen keys in their order; a missing or empty value keeps its
// default, and numbers take a comma or a point as decimal mark.
FixedWaterSettings readFixedWaterSettings(const IniConfig& settings);

} // namespace kv
