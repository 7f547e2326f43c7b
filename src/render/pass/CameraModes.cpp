#include "render/pass/CameraModes.h"

#include "render/pass/RenderCamera.h"

#include <array>

namespace kv {

namespace {

// Per game camera mode: whether the 3D scene is drawn, and the camera kind a
// camera of kind "by mode" takes.
constexpr std::array<bool, RENDER_CAMERA_MODE_COUNT> MODE_DRAWS_SCENE = {
    true, true, true, true, true, true, false, true, true, true, true, true, true};
constexpr std::array<int32_t, RENDER_CAMERA_MODE_COUNT> MODE_CAMERA_KIND = {2, 4, 4, 4, 6, 0, 1, 1, 2, 7, 8, 9, 5};

} // namespace

bool cameraModeDrawsScene(int32_t mode)
{
    return mode < 0 || mode >= RENDER_CAMERA_MODE_COUNT || MODE_DRAWS_SCENE[static_cast<size_t>(mode)];
}

int32_t cameraKindOfMode(int32_t mode)
{
    if (mode < 0 || mode >= RENDER_CAMERA_MODE_COUNT)
        return RENDER_CAMERA_KIND_BY_MODE;
    return MODE_CAMERA_KIND[static_cast<size_t>(mode)];
}

} // namespace kv
