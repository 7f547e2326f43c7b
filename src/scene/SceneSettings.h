// Stand-in until the scene subsystem is built: the settings readers of the
// scene's parts, called in their place in the engine's settings order.
#pragma once

namespace kv {

class IniConfig;

void readFfpLightSettings(IniConfig& settings);       // render_ffp
void readGridSettings(IniConfig& settings);           // game, grid, npc
void readLightSettings(IniConfig& settings);          // debug, render
void readParticleSettings(IniConfig& settings);       // debug, particle
void readSpriteSettings(IniConfig& settings);         // debug
void readCameraSettings(IniConfig& settings);         // camera
void readCameraClippingSettings(IniConfig& settings); // camera, render
void readAreaSettings(IniConfig& settings);           // debug

// The period of re-creating random non-player characters (npc section).
double npcRandomizerUpdatePeriod();

} // namespace kv
