// Stand-in until characters and navigation are built: a physics core with no
// models, and the settings readers of the character parts.
#pragma once

namespace kv {

class IniConfig;

class PhysicsCore {
public:
    // Releases every physics model entry.
    void releaseAll() {}
};

void readCompanionSettings(IniConfig& settings);     // character
void readCharacterSettings(IniConfig& settings);     // character
void readBoatSettings(IniConfig& settings);          // boat
void readPhysicsDebugSettings(IniConfig& settings);  // debug, controller
void readPhysicsSettings(IniConfig& settings);       // physics

} // namespace kv
