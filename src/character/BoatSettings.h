// The process-wide swim settings of boats (section "boat"), read once at
// start-up. Angles are kept in degrees as the file gives them.
#pragma once

namespace kv {

class IniConfig;

struct BoatSettings {
    // SwimNear ends at or below it; without a path the aim's own facing
    // takes over from the direction to the aim below it.
    float distanceClose = 0.15f;
    // Swim ends at or below it.
    float distanceNear = 1.5f;
    // A swim shorter than this is skipped.
    float distanceSkip = 0.25f;
    // Turning toward the aim ends below it.
    float firstAngleDegrees = 15.0f;
    // At or above it the final turn waits for the animation's blend.
    float finalAngleDegrees = 15.0f;
    // The final turn ends below it.
    float stopAngleDegrees = 5.0f;
    // Read for completeness; nothing steers by it.
    float swimAngleDegrees = 5.0f;
    float swimPower = 0.5f;
    // An extra factor of the swim translation in SwimNear.
    float swimNearPower = 0.25f;
    // The vertical component of the turning axis.
    float stayTorquePower = 4.0f;
    // Read for completeness; nothing turns by it.
    float swimTorquePower = 1.0f;
};

// The one set every boat reads.
BoatSettings& boatSettings();

// Reads the keys of section "boat"; an absent key keeps its default.
void readBoatSettings(IniConfig& settings);

} // namespace kv
