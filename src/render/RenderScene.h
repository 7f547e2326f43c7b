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
class SceneShadows;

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

class RenderScene {
public:
    // None when the scene has no current camera.
    virtual const RenderCamera* currentCamera() const = 0;
    // Before the draw lists, once a frame.
    virtual void renderUpdate(const CurrentTime& time) = 0;
    // Every model to be refreshed: after device data was allocated.
    virtual void invalidateModels() = 0;

    // What the off-frame passes (the mirror, the save screenshot) do with
    // the current camera. A scene whose cameras do not move keeps them as
    // they are.
    // The camera placed at `pose`; its view and projection follow.
    virtual void setCameraPose(const PoseMatrix&, const CurrentTime&) {}
    // Set up for a still shot: the default field of view, its visibility
    // and its update.
    virtual void prepareCameraShot(const CurrentTime&) {}
    // Back to its own motion after the shot.
    virtual void resetCamera() {}
    // The scene shows a screen instead of its 3D view.
    virtual bool showsScreen() const { return false; }
    // The scene's projected shadows; none for a scene without.
    virtual SceneShadows* shadows() { return nullptr; }

protected:
    ~RenderScene() = default;
};

} // namespace kv
