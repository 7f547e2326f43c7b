// The ground under the pointer, as the scene finds it without a physics
// scene: the current camera's ray through the pointer onto the floors of
// the scene's path grid.
#include "scene/Scene.h"

#include "character/PathGridDataManager.h"
#include "scene/SceneHost.h"

namespace kv {

bool Scene::pickGroundUnderPointer(GroundHit& hit)
{
    const CameraCore* camera = currentSceneCamera();
    if (!camera || !host_)
        return false;
    float x = 0.0f;
    float y = 0.0f;
    host_->pointerPosition(x, y);
    // A physics scene would hold the shapes to pick; it picks nothing, and
    // the floors of the path grid stand in only where there is none.
    if (kept_.physicsScene.object())
        return false;
    const PathGrid* grid = PathGridDataManager::usableGrid(pathGridData());
    if (!grid)
        return false;
    return pickGround(*grid, camera->pose().origin, camera->screenRayDirection(x, y), hit);
}

bool Scene::pickUnderPointer(Vector3& point)
{
    GroundHit hit;
    if (!pickGroundUnderPointer(hit))
        return false;
    point = hit.point;
    return true;
}

} // namespace kv
