#include "scene/SceneModelScriptHost.h"

#include "core/math/PoseMatrix.h"
#include "scene/CameraCore.h"
#include "scene/CameraHost.h"
#include "scene/Scene.h"

namespace kv {

const PoseMatrix* SceneModelScriptHost::waypointPose(const std::string& name)
{
    Scene* scene = scene_ ? scene_() : nullptr;
    const KvPose* waypoint = scene ? scene->findWaypoint(name.c_str()) : nullptr;
    return waypoint ? &waypoint->pose : nullptr;
}

bool SceneModelScriptHost::autoCameraInArea(const PoseMatrix& target)
{
    Scene* scene = scene_ ? scene_() : nullptr;
    CameraCore* camera = scene ? scene->currentSceneCamera() : nullptr;
    if (!camera)
        return false;
    // The camera hands its automatic camera the scene's side only when it
    // runs it itself; a camera of another kind has not done so yet.
    CameraAuto& automatic = camera->autoCamera();
    automatic.setHost(camera->host() ? camera->host()->autoCameraHost() : nullptr);
    PoseMatrix pose = target;
    (void)automatic.update(pose, clocks_ ? clocks_() : CurrentTime {});
    return automatic.inArea();
}

} // namespace kv
