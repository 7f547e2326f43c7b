// What the renderer reads of the game's current scene: its current camera
// (matrices, pose and kind), the render update before the draw lists, the
// refresh of its models after device data was made, and the views its
// camera draws outside the frame (the mirror and the save screenshot). The
// scene subsystem implements it; the game hands the current one to the
// renderer.
#pragma once

#include "core/math/PoseMatrix.h"
#include "platform/gfx/GfxTypes.h"
#include "render/pass/RenderCamera.h"

#include <array>
#include <cstdint>

namespace kv {

class CurrentTime;
class RenderViewDrawer;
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
    // The mirror pass's camera: the current camera moved below the
    // horizontal water plane through `point`, looking up as much as it
    // looked down; `clip` gets the plane through `point` with `normal` in
    // the moved camera's clip space. Until endMirrorView. False, with
    // nothing moved, for a scene without a camera (or without mirror views).
    virtual bool beginMirrorView(const std::array<float, 3>& /*point*/, const std::array<float, 3>& /*normal*/,
        const CurrentTime&, platform::GfxPlane& /*clip*/)
    {
        return false;
    }
    // The camera back where it was before beginMirrorView.
    virtual void endMirrorView(const CurrentTime&) {}
    // Draws the scene through its current camera into the pass `drawer`
    // serves, as kind `kind` (RENDER_CAMERA_KIND_BY_MODE: the camera's own).
    // False when nothing was drawn.
    virtual bool renderView(RenderViewDrawer&, int32_t /*kind*/, const CurrentTime&) { return false; }
    // The scene's projected shadows; none for a scene without.
    virtual SceneShadows* shadows() { return nullptr; }

protected:
    ~RenderScene() = default;
};

} // namespace kv
