/*
 * Answers what a model's controller asks about its surroundings by looking up the current scene
 * again on each call, so nothing found here is kept between calls. The waypoint lookups copy what
 * they find into the caller's object and leave it untouched when they return false. Models are
 * handed out as link words, with 0 for none, and a later call turns the word back into an object.
 * Steering and camera carrying apply to the scene's main character alone, while events and
 * call-site logs go to the script engine.
 */
#include "app/GameControllerHost.h"

#include "app/GameCommands.h"
#include "character/CharacterHost.h"
#include "character/DirectControlRoute.h"
#include "character/PathGridDataManager.h"
#include "core/object/GameObject.h"
#include "core/object/GameObjectLink.h"
#include "core/script/ScriptEngine.h"
#include "core/script/ScriptEvent.h"
#include "core/util/StringUtils.h"
#include "model/Model.h"
#include "scene/CameraCore.h"
#include "scene/Scene.h"
#include "scene/pose/KvPose.h"
#include "scene/pose/KvPoseKind.h"
#include "scene/pose/KvPoseModel.h"

namespace kv {

bool GameControllerHost::directlyControlled(const Model& model)
{
    Scene* scene = commands_.currentScene();
    if (!scene || scene->mainCharacter() != &model)
        return false;
    const CharacterHost& host = characterHost();
    // Loading is tested first, so the route is not asked for during a load. Even the main
    // character gets false on any route but the first-person rig's.
    return !host.loading() && directControlRoute(host) == DIRECT_ROUTE_FIRST_PERSON_RIG;
}

void GameControllerHost::carryCamera(const Model& model, const PoseMatrix& from, const PoseMatrix& to,
    const CurrentTime& time)
{
    Scene* scene = commands_.currentScene();
    if (!scene || scene->mainCharacter() != &model)
        return;
    // No camera to carry while a load places the models: the camera comes
    // back with the load itself.
    CameraCore* camera = commands_.scene_camera(nullptr);
    if (!camera)
        return;
    // The camera about the model stays: camera × from⁻¹ is its pose in the
    // model's frame, which the model's new pose takes back to the world.
    PoseMatrix carried = camera->pose();
    // With plain translations, a model moved from x = 2 to x = 5 takes a camera at x = 10 to 10 -
    // 2 + 5 = 13. Matrix products do not commute, so the two steps cannot be swapped.
    carried.multiply(from.inverse());
    carried.multiply(to);
    camera->setPose(carried, time);
}

bool GameControllerHost::cameraHeading(const CurrentTime&, Vector3& heading)
{
    return firstPersonRigHeading(characterHost(), heading);
}

bool GameControllerHost::hasScene() const
{
    return commands_.currentScene() != nullptr;
}

bool GameControllerHost::nearestWaypoint(const std::string& name, const Vector3& from, PoseMatrix& pose)
{
    const KvPose* found = commands_.scene_nearestWaypoint(name.c_str(), from);
    if (!found)
        return false;
    pose = found->pose;
    return true;
}

bool GameControllerHost::findWaypoint(const std::string& name, PoseMatrix& pose)
{
    Scene* scene = commands_.currentScene();
    const KvPose* found = scene ? scene->findWaypoint(boundedName(name.c_str()).c_str()) : nullptr;
    if (!found)
        return false;
    pose = found->pose;
    return true;
}

bool GameControllerHost::findTrajectoryWaypoint(const std::string& name, ControllerWaypoint& waypoint)
{
    const KvPose* found = commands_.scene_findWaypointIndex(name.c_str());
    if (!found)
        return false;
    waypoint.pose = found->pose;
    // The kind decides whether the static_cast below is valid: only a KVPOSE_MODEL pose is read as
    // a KvPose_Model.
    waypoint.carriesTrajectory = found->kind() == KVPOSE_MODEL;
    // Cleared for every kind, so a waypoint object the caller reuses cannot keep the points of an
    // earlier lookup.
    waypoint.points.clear();
    if (waypoint.carriesTrajectory)
        waypoint.points = static_cast<const KvPose_Model*>(found)->trajectory.points;
    return true;
}

uint32_t GameControllerHost::findModel(const std::string& name)
{
    Scene* scene = commands_.currentScene();
    const Model* model = scene ? scene->findModel(boundedName(name.c_str())) : nullptr;
    return model ? GameObjectLink::fromObject(model).word() : 0;
}

bool GameControllerHost::objectPose(uint32_t link, PoseMatrix& pose)
{
    GameObject* object = GameObjectLink(link).object();
    return object && object->getWorldPose(pose);
}

bool GameControllerHost::pathGridReady()
{
    Scene* scene = commands_.currentScene();
    return scene && PathGridDataManager::usableGrid(scene->pathGridData()) != nullptr;
}

bool GameControllerHost::findGridNode(Vector3& position)
{
    Scene* scene = commands_.currentScene();
    return scene && scene->findGridNode(position);
}

void GameControllerHost::postEvent(const std::string& handler, ScriptEvent& event)
{
    (void)scripts_.postEvent(handler.c_str(), event);
    // Runs whatever postEvent returned; the result is dropped, so the caller is not told of a
    // failed post.
    event.release();
}

void GameControllerHost::logCallSite()
{
    scripts_.printCallInfo();
}

} // namespace kv
