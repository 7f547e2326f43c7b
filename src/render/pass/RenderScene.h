// What the renderer reads of the game's current scene: its current camera
// (matrices, pose and kind), the render update before the draw lists, and
// the refresh of its models after device data was made. The scene
// subsystem implements it; the game hands the current one to the renderer.
#pragma once

#include "core/math/PoseMatrix.h"
#include "render/pass/RenderCamera.h"

#include <cstdint>

namespace kv {

class CurrentTime;
class SceneShadows;

class RenderScene {
public:
    // None when the scene has no current camera.
    virtual const RenderCamera* currentCamera() const = 0;
    // Before the draw lists, once a frame.
    virtual void renderUpdate(const CurrentTime& time) = 0;
    // Every model to be refreshed: after device data was allocated.
    virtual void invalidateModels() = 0;

    // What the save screenshot does with the current camera. A scene whose
    // cameras do not move keeps them as they are.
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
