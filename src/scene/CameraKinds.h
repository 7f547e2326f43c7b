// The game camera modes as a scene's camera reads them: the kind a camera
// that follows the mode takes (the renderer's table) and the modes that
// measure screen positions from the pointer.
#pragma once

#include "render/pass/CameraModes.h"

#include <cstdint>

namespace kv {

// The game camera mode used while the player camera is on.
inline constexpr int32_t CAMERA_MODE_PLAYER = 12;

// DialogCursor, Editor, EditorFly, 2d and 3d.
bool isCursorCameraMode(int32_t mode);

} // namespace kv
