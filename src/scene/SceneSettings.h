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

// The camera's focus on a look target: how far (dof_maximum_focus_aim_distance,
// 20.0) and how steeply in front of it (dof_maximum_focus_angle, 0.75
// radians) a model's head may be (camera section).
float dofMaximumFocusAimDistance();
float dofMaximumFocusAngle();
// Seconds of world time between two refreshes of the path-grid cells that
// bodies block (grid section, grid_update_period, 1.0).
double gridUpdatePeriod();

// The period of re-creating random non-player characters (npc section).
double npcRandomizerUpdatePeriod();

} // namespace kv
