// The renderer's passes outside the frame reach the scene's current camera:
// the mirror moves it below the water and back, and both the mirror and
// the save screenshot draw the scene through it.
#include "scene/Scene.h"

namespace kv {

bool Scene::beginMirrorView(const std::array<float, 3>& point, const std::array<float, 3>& normal,
    const CurrentTime& time, platform::GfxPlane& clip)
{
    CameraCore* camera = currentSceneCamera();
    if (!camera)
        return false;
    clip = camera->beginMirrorView({point[0], point[1], point[2]}, {normal[0], normal[1], normal[2]}, time);
    return true;
}

void Scene::endMirrorView(const CurrentTime& time)
{
    CameraCore* camera = currentSceneCamera();
    if (!camera)
        return;
    camera->endMirrorView(time);
    // The mirror's render update judged which models the moved camera
    // sees; the passes after it (the shadow map first) draw for the
    // camera's own view.
    if (worldRuns())
        evaluateModelViews();
}

bool Scene::renderView(RenderViewDrawer& drawer, int32_t kind, const CurrentTime& time)
{
    const CameraCore* camera = currentSceneCamera();
    return camera && camera->renderView(drawer, kind, time);
}

} // namespace kv
