/*
 * Answers an automatic camera's questions from the scene and its host. The host may be null: the
 * mask then has a fixed value and signals are dropped, while waypoints and the character come from
 * the scene either way.
 */
#include "scene/SceneAutoCameraHost.h"

#include "model/Model.h"
#include "scene/Scene.h"
#include "scene/SceneHost.h"
#include "scene/waypoint/WaypointDataRef.h"

namespace kv {

namespace {

constexpr const char* EYE_BONE = "bip01 head";

} // namespace

std::string SceneAutoCameraHost::cameraMask() const
{
    return host_ ? host_->cameraMask() : std::string("auto");
}

const WaypointDataInstance* SceneAutoCameraHost::cameraWaypoints()
{
    WaypointDataRef* set = scene_.waypointSet();
    return set ? set->data() : nullptr;
}

bool SceneAutoCameraHost::mainCharacter(CameraAutoCharacter& out)
{
    const Model* character = scene_.mainCharacter();
    if (!character)
        return false;
    (void)character->getWorldPose(out.pose);
    // Stands unless the head bone is found and its pose can be had.
    out.eyeHeight = DEFAULT_EYE_HEIGHT;
    const int32_t head = character->findBone(EYE_BONE);
    PoseMatrix headPose;
    if (head >= 0 && character->getBoneWorldPose(headPose, head))
        out.eyeHeight = headPose.origin.y - out.pose.origin.y;
    return true;
}

void SceneAutoCameraHost::postSignal(const char* eventName, const char* function)
{
    if (host_)
        host_->postScriptSignal(eventName, function);
}

} // namespace kv
