// What one pass draws, built once by the frame at its top (and by each pass
// outside the frame's own scene for itself) and handed down to the render
// queue, the object contexts, the passes and the render targets: the kind of
// pass, the scene and the camera it draws with, the game camera mode and the
// camera kind they give, and the clocks. Nothing below the frame asks the
// game for the current camera: a mirror or a save screenshot is a view of
// its own, drawn through the camera the scene hands its drawer.
#pragma once

#include "render/pass/RenderCamera.h"

#include <cstdint>

namespace kv {

class RenderScene;
class TimeCore;

enum class FramePass : int32_t {
    // The frame's own view of the scene.
    SCENE,
    // The scene seen from below the water's plane.
    MIRROR,
    // The shadow casters drawn into the shadow map.
    SHADOW_MAP,
    // The scene drawn into a save game's picture.
    SCREENSHOT,
    // The scene from above, straight down, into a map of its area.
    ORTHO,
};

struct FrameView {
    FramePass pass = FramePass::SCENE;
    // None while a game loads and without a scene.
    RenderScene* scene = nullptr;
    // Whether `camera` holds one: not while a game loads, nor without a
    // scene camera. A view without one keeps what the last one showed.
    bool hasCamera = false;
    RenderCamera camera;
    // The game camera mode the frame draws by.
    int32_t cameraMode = 0;
    // What the view draws: the camera's kind, or the mode's when the camera
    // takes the mode's.
    int32_t cameraKind = 0;
    const TimeCore* clocks = nullptr;

    bool mirror() const { return pass == FramePass::MIRROR; }
    const RenderCamera* cameraOrNull() const { return hasCamera ? &camera : nullptr; }
};

} // namespace kv
