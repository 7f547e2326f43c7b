// How characters look about on their own: the sway of eyes, head and spine
// while idle, the eyes' glances, the largest turn a tracked bone may take, the
// hand distances that switch tracking off, and what a model with nobody to
// look at does. Read once when the animation core starts, from the settings
// section "tracker".
#pragma once

#include "core/math/Vector3.h"

namespace kv {

class IniConfig;

struct TrackerSettings {
    // Eye sway: three terms each way, x sin, y cos, z sin horizontally and
    // x cos, y sin, z cos vertically; amplitudes and radians per second.
    Vector3 ampX {0.1f, 0.05f, 0.01f};
    Vector3 phaseX {2.0f, 8.0f, 16.0f};
    Vector3 ampY {0.5f, 0.1f, 0.05f};
    Vector3 phaseY {1.0f, 3.0f, 8.0f};
    // Eye glances: the same terms, snapped to the first threshold below it,
    // the second above it and nothing between (the third is not used).
    Vector3 glanceAmpX {0.5f, 0.5f, 1.0f};
    Vector3 glancePhaseX {0.2f, 1.0f, 2.0f};
    Vector3 glanceLimitX {-1.0f, 1.0f, 0.0f};
    Vector3 glanceAmpY {1.0f, 0.5f, 1.0f};
    Vector3 glancePhaseY {0.1f, 1.0f, 1.5f};
    Vector3 glanceLimitY {-1.5f, 1.5f, 0.0f};
    // Head and spine sway.
    Vector3 headAmpX {0.05f, -0.05f, 0.04f};
    Vector3 headPhaseX {-0.8f, -2.0f, 2.0f};
    Vector3 headAmpY {0.05f, -0.05f, 0.04f};
    Vector3 headPhaseY {3.0f, -2.0f, 2.5f};
    // Largest turn away from the bind pose, as a fraction of pi.
    float angleLimit = 0.4f;
    // Hand distances: at or below the first tracking is off, above the
    // second it is full.
    float minHandsDistance = 0.3f;
    float maxHandsDistance = 0.45f;
    // A channel fade-in shorter than this many seconds restarts the bone
    // trackers; 0 never does.
    float trackerResetTime = 0.0f;
    // A model with nobody to look at looks where its controller looks.
    bool traceControllerTarget = false;
};

// The one set every model reads.
TrackerSettings& trackerSettings();

// Reads the section "tracker" into trackerSettings(); missing keys keep their
// defaults. Numbers take a comma or a point.
void readHeadTrackingSettings(IniConfig& settings);

} // namespace kv
