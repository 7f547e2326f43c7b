#include "scene/SceneModelScriptHost.h"

#include "core/math/PoseMatrix.h"
#include "scene/CameraCore.h"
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
    return camera->autoCameraInArea(target, clocks_ ? clocks_() : CurrentTime {});
}

} // namespace kv
