// The sky dome's shape as the settings give it (section "sky"): rings and
// columns of vertices, the sphere's radius, the dome's height above its rim,
// the top's height above the camera and the jitter of the texture angle.
#pragma once

#include <cstdint>

namespace kv {

class IniConfig;

struct SkySettings {
    static constexpr const char* SECTION = "sky";
    // One ring or one column makes no dome and divides by zero.
    static constexpr int32_t MIN_SEGMENTS = 2;
    // The dome's indices are 16-bit.
    static constexpr int32_t MAX_VERTICES = 65535;

    int32_t hSegments = 30;
    int32_t wSegments = 20;
    float radius = 2000.0f;
    float height = 200.0f;
    float eyeHeight = 200.0f;
    float noise = 0.1f;

    // The section's keys over the defaults (a key without a value keeps its
    // default), the segment counts clamped as `clamped` does.
    static SkySettings read(const IniConfig& settings);
    // wSegments within 2..32767, then hSegments within 2 and what keeps
    // wSegments x hSegments within 65,535; a radius above 0, a height above
    // 0 and up to twice the radius, and numbers for the eye height and the
    // noise (else their defaults); each change logged as a warning.
    SkySettings clamped() const;
};

} // namespace kv
