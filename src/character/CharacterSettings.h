// The character section of the settings: how fast characters turn, where a
// walk changes its gait, how far the path search looks, how companions keep
// up, and how long a footstep is. The turn, distance and companion values
// are read once at start; the step lengths are read again for every new
// movement encoder, so that a changed setting reaches the next character
// made.
#pragma once

namespace kv {

class IniConfig;

struct CharacterSettings {
    // Radians per second.
    float angularStay = 3.0f;
    float angularStayRun = 5.0f;
    float angularWalk = 5.0f;
    float angularRun = 5.0f;
    // World units.
    float distanceNear = 1.2f;
    float distanceClose = 0.15f;
    float distanceSkip = 0.25f;
    // Degrees.
    float firstAnglePrecision = 5.0f;
    float pathfindDistance = 30.0f;
};

struct FootstepLengths {
    float walk = 1.0f;
    float run = 1.5f;
    float crouch = 0.5f;
};

// The one set every character reads.
CharacterSettings& characterSettings();

// The five companion keys of section character, into the companion
// settings the follow targets read.
void readCompanionSettings(IniConfig& settings);
// The other turn, distance and search keys of section character; the
// settings are kept to read the step lengths from later.
void readCharacterSettings(IniConfig& settings);
// The step lengths as the kept settings give them now; the defaults before
// any settings were read.
FootstepLengths readFootstepLengths();
// Forgets the kept settings (they are going away).
void forgetCharacterSettingsSource();

} // namespace kv
