/*
 * Answers model scripts from two sources. The waypoint and camera queries ask the scene callback
 * on each call, so they follow a change of scene, while the sprite and path-grid queries go
 * through sceneOf to the model's own scene. Whatever is missing on the way ends in null, false or
 * an empty probe.
 */
#include "scene/SceneModelScriptHost.h"

#include "core/math/PoseMatrix.h"
#include "character/PathGridDataManager.h"
#include "model/Model.h"
#include "scene/CameraCore.h"
#include "scene/Scene.h"
#include "scene/SceneModelHost.h"
#include "scene/Sprite.h"

namespace kv {

const PoseMatrix* SceneModelScriptHost::waypointPose(const std::string& name)
{
    Scene* scene = scene_ ? scene_() : nullptr;
    const KvPose* waypoint = scene ? scene->findWaypoint(name.c_str()) : nullptr;
    // Points into the scene's waypoint, not at a copy, so the result must not outlive it.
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

Scene* SceneModelScriptHost::sceneOf(const Model& model)
{
    // The cast gives null both for a model without a host and for a host of another type.
    auto* host = dynamic_cast<SceneModelHost*>(model.sceneHost());
    return host ? &host->scene() : nullptr;
}

std::vector<int32_t>* SceneModelScriptHost::spriteHiddenObjects(const Model& model, const std::string& name)
{
    Scene* scene = sceneOf(model);
    Sprite* sprite = scene ? scene->findSprite(name) : nullptr;
    // The caller gets the sprite's own list: changes made through the pointer change the sprite.
    return sprite ? &sprite->hiddenObjects : nullptr;
}

ModelScriptHost::GridProbe SceneModelScriptHost::probePathGrid(const Model& model, const Vector3& point)
{
    GridProbe probe;
    Scene* scene = sceneOf(model);
    const PathGrid* grid = PathGridDataManager::usableGrid(scene ? scene->pathGridData() : nullptr);
    if (!grid)
        return probe;
    // Set before the cell search, so a probe with a grid but no cell means that the point lies on
    // no cell found; cellHeight is filled only together with cell.
    probe.grid = true;
    Vector3 centre;
    const GridCellRef cell = grid->findCell(point, true, -1.0f);
    if (cell != 0 && grid->cellPosition(cell, centre)) {
        probe.cell = true;
        probe.cellHeight = centre.y;
    }
    return probe;
}

} // namespace kv
