// A camera as the passes draw with it: its view, inverse view, projection
// and view-projection (row vectors, translation in the fourth row), its pose
// and its kind, which says what a view of it draws.
#pragma once

#include "core/math/Matrix4.h"
#include "core/math/PoseMatrix.h"

#include <cstdint>

namespace kv {

enum RenderCameraKind : int32_t {
    // Draws the scene as the pointer's camera sees it: the save screenshot.
    RENDER_CAMERA_KIND_POINTER = 2,
    // Draws no 3D draw lists: the 2D mode.
    RENDER_CAMERA_KIND_2D = 7,
    // The kind follows the game camera mode.
    RENDER_CAMERA_KIND_BY_MODE = 11,
};

struct RenderCamera {
    // Row vectors, translation in the fourth row.
    Matrix4 view;
    Matrix4 viewInverse;
    Matrix4 projection;
    Matrix4 viewProjection;
    PoseMatrix pose;
    int32_t kind = 0;
};

} // namespace kv
