// The scene's teleport points: refreshed around its main character, and
// asked for a place the current camera does not see.
#include "scene/Scene.h"

#include "character/TeleportPoints.h"
#include "core/time/CurrentTime.h"
#include "core/volume/IntersectionOBBox.h"
#include "model/Model.h"
#include "scene/CameraCore.h"
#include "scene/SceneHost.h"
#include "scene/SceneKeptRecords.h"

#include <optional>

namespace kv {

TeleportPoints& Scene::teleportPoints()
{
    return kept_.teleportPoints;
}

bool Scene::refreshTeleportPoints(const CurrentTime& time)
{
    std::optional<Vector3> main;
    const Model* character = mainCharacter();
    PoseMatrix pose;
    // Only a shown, pushed main character whose world pose can be read gives a position; otherwise
    // `main` stays empty and the points are updated without one.
    if (character && !character->isHidden() && character->pushed && character->getWorldPose(pose))
        main = pose.origin;
    return kept_.teleportPoints.update(main, [this](Vector3& position) { return findGridNode(position); },
        time.world.time);
}

bool Scene::findFreeTeleportPoint(PoseMatrix& out) const
{
    const CameraCore* camera = currentSceneCamera();
    const bool loading = host_ && host_->loadingSavedGame();
    // A place counts as seen only when its box meets the current camera's frustum. Without a
    // camera, or while a saved game loads, each place tested is unseen, so the view rules none
    // out.
    return kept_.teleportPoints.findFreePoint(out, [camera, loading](const IntersectionOBBox& place) {
        const bool seen = !loading && camera && place.intersects(camera->frustum());
        return seen ? TeleportPoints::Sight::SEEN : TeleportPoints::Sight::UNSEEN;
    });
}

} // namespace kv
