// What the renderer reads of the game's current scene: its current camera
// (matrices, pose and kind), the render update before the draw lists, and
// the refresh of its models after device data was made. The scene
// subsystem implements it; the game hands the current one to the renderer.
#pragma once

#include "core/math/Matrix4.h"
#include "core/math/PoseMatrix.h"

#include <cstdint>

namespace kv {

class CurrentTime;

enum RenderCameraKind : int32_t {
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

class RenderScene {
public:
    // None when the scene has no current camera.
    virtual const RenderCamera* currentCamera() const = 0;
    // Before the draw lists, once a frame.
    virtual void renderUpdate(const CurrentTime& time) = 0;
    // Every model to be refreshed: after device data was allocated.
    virtual void invalidateModels() = 0;

protected:
    ~RenderScene() = default;
};

} // namespace kv
