#include "scene/CameraKinds.h"

#include <array>
#include <cstddef>

namespace kv {

namespace {

// Observer, Game, Dialog, DialogCursor, Fixed, Movie, Stillframe, Editor,
// EditorFly, 2d, 3d, GTA, Player.
constexpr std::array<bool, CAMERA_MODE_PLAYER + 1> CURSOR_CAMERA_MODE = {false, false, false, true, false, false,
    false, true, true, true, true, false, false};

} // namespace

bool isCursorCameraMode(int32_t mode)
{
    return mode >= 0 && mode <= CAMERA_MODE_PLAYER && CURSOR_CAMERA_MODE[static_cast<size_t>(mode)];
}

} // namespace kv
