/*
 * Answers the head tracker's questions from the model and its scene. Each question that needs the
 * scene tests the pointer first and answers false without one, while the eye target comes from the
 * model alone. The main character and the nearest model both pass through candidate().
 */
#include "model/anim/ModelHeadTrackerWorld.h"

#include "model/Model.h"
#include "model/ModelSceneHost.h"

namespace kv {

bool ModelHeadTrackerWorld::dialogActive() const
{
    return scene_ && scene_->dialogRunning();
}

bool ModelHeadTrackerWorld::dialogLookTarget(Vector3& out)
{
    return scene_ && scene_->dialogLookTarget(model_, out);
}

// Uses scene_ untested, so callers must check it first, as both do here.
bool ModelHeadTrackerWorld::candidate(const Model* other, LookCandidate& out) const
{
    if (!other || other == &model_)
        return false;
    PoseMatrix pose;
    (void)other->getWorldPose(pose);
    out.position = pose.origin;
    PoseMatrix head;
    // The head position means something only when hasHead is true.
    out.hasHead = scene_->objectBonePose(other->name(), HEAD_BONE, head);
    out.head = head.origin;
    out.crouching = scene_->modelCrouching(*other);
    // Filled in only for a crouching model; otherwise 0.
    out.eyeHeight = out.crouching ? other->eyeHeight(false) : 0.0f;
    return true;
}

bool ModelHeadTrackerWorld::mainCharacter(LookCandidate& out)
{
    return scene_ && candidate(scene_->mainCharacter(), out);
}

bool ModelHeadTrackerWorld::nearestModel(LookCandidate& out)
{
    return scene_ && candidate(scene_->nearestModel(model_), out);
}

bool ModelHeadTrackerWorld::lowersCrouchingTargets() const
{
    if (!scene_)
        return false;
    const int32_t mode = scene_->gameCameraMode();
    return mode == CAMERA_MODE_GAME || mode == CAMERA_MODE_FOLLOW;
}

bool ModelHeadTrackerWorld::controllerEyeTarget(Vector3& out)
{
    return model_.eyeTarget(out);
}

} // namespace kv
