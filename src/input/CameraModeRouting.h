// What the player's pointer drives in each camera mode: the input class of a
// mode (whether pointer movement gathers, the cursor follows the system
// cursor and the main controller takes the movement) and its pointer route
// (which camera or rig the movement turns). Indexed by the effective camera
// mode, 0 Observer .. 12 Player.
#pragma once

#include <cstdint>

namespace kv {

inline constexpr int32_t INPUT_CAMERA_MODE_COUNT = 13;
inline constexpr int32_t INPUT_CAMERA_EDITOR = 7;
inline constexpr int32_t INPUT_CAMERA_PLAYER = 12;

// Class and route of a mode; a mode outside 0..12 has class 5 (nothing) and
// route 0 (nothing).
int32_t inputClassByCameraMode(int32_t mode);
int32_t pointerRouteByCameraMode(int32_t mode);

// What a class sets and allows.
bool inputClassGathersMovement(int32_t inputClass);
bool inputClassEnablesCursor(int32_t inputClass);
bool inputClassAllowsController(int32_t inputClass);

} // namespace kv
