// Stand-in until the scene subsystem is built: the settings readers of the
// scene's parts, called in their place in the engine's settings order.
#pragma once

#include "core/util/ARGBColor.h"
#include "scene/light/FfpLightSettings.h"

namespace kv {

class IniConfig;

// game/is2d (false), grid/grid_update_period (1.0), npc/
// npc_randomizer_update_period (2.0) and game/default_bg_color ("203050");
// a number may use a comma or a point as its decimal point.
void readGridSettings(IniConfig& settings);           // game, grid, npc
void readLightSettings(IniConfig& settings);          // debug, render
void readParticleSettings(IniConfig& settings);       // debug, particle
void readSpriteSettings(IniConfig& settings);         // debug
void readCameraSettings(IniConfig& settings);         // camera
void readPvsSettings(IniConfig& settings);            // debug

// The camera's focus on a look target: how far (dof_maximum_focus_aim_distance,
// 20.0) and how steeply in front of it (dof_maximum_focus_angle, 0.75
// radians) a model's head may be (camera section).
float dofMaximumFocusAimDistance();
float dofMaximumFocusAngle();
// Seconds of world time between two refreshes of the path-grid cells that
// bodies block (grid section, grid_update_period, 1.0).
double gridUpdatePeriod();

// Seconds of world time between two re-creations of the current scene's
// random non-player characters (npc section).
double npcRandomizerUpdatePeriod();
// The game is drawn in 2D: its save screenshots are shot in camera mode 2d.
bool gameIs2d();
// The game's background colour until the sky sets one.
const ARGBColor& defaultBackgroundColor();

} // namespace kv
