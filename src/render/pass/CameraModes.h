// The game camera modes as the passes read them: how many there are, the
// still frames and the 3D mode, whether a mode draws the 3D scene, and the
// camera kind a camera that follows the mode takes in it.
#pragma once

#include <cstdint>

namespace kv {

inline constexpr int32_t RENDER_CAMERA_MODE_COUNT = 13;
inline constexpr int32_t RENDER_CAMERA_MODE_STILLFRAME = 6;
// The mode whose pictures are the 3D scene as its camera frames it.
inline constexpr int32_t RENDER_CAMERA_MODE_3D = 10;

// Whether a camera mode draws the 3D scene (a mode outside the table does).
bool cameraModeDrawsScene(int32_t mode);
// The camera kind a mode gives a camera that asks for the mode's kind.
int32_t cameraKindOfMode(int32_t mode);

} // namespace kv
