// The scene's finders over its models: the model that follows another, the
// nearest one, and the head a character looks at, which the camera focuses.
#include "scene/Scene.h"

#include "model/Model.h"
#include "scene/SceneHost.h"
#include "scene/SceneSettings.h"

#include <cmath>
#include <vector>

namespace kv {

namespace {

// The game camera mode "3d", in which nothing is looked at unless the
// player's camera is on (which the host then reports as its own mode).
constexpr int32_t CAMERA_MODE_3D = 10;
// A head must stand at least this steeply in front of the camera.
constexpr float LOOK_TARGET_MIN_ANGLE = 0.35f;
// Farther than any model: the nearest model starts from here.
constexpr float NO_MODEL_DISTANCE = 1e20f;

struct FocusCandidate {
    PoseMatrix head;
    float angle;
    float depth;
};

// The deepest candidate (the first of equal depths) among those at least
// `minAngle` steep; null for none.
const FocusCandidate* deepestLookCandidate(const std::vector<FocusCandidate>& candidates, float minAngle)
{
    const FocusCandidate* best = nullptr;
    for (const FocusCandidate& candidate : candidates)
        if (candidate.angle >= minAngle && (!best || candidate.depth > best->depth))
            best = &candidate;
    return best;
}

} // namespace

Model* Scene::findLinkedModel(const GameObject* parent) const
{
    // A null parent is reported here and follows nobody.
    const GameObjectLink followed(parent);
    if (followed == 0u)
        return nullptr;
    for (const GameObjectLink link : lists_.models.links()) {
        Model* model = resolveAs<Model>(link, OBJECT_MODEL);
        if (model && model != parent && model->parentLink.parent != 0u &&
            model->parentLink.parent.index() == followed.index())
            return model;
    }
    return nullptr;
}

Model* Scene::findNearestModel(const Model& model) const
{
    constexpr uint32_t CANDIDATE = Model::FLAG_ROOT_SKELETON | Model::FLAG_IN_VIEW;
    PoseMatrix own;
    (void)model.getWorldPose(own);
    Model* nearest = nullptr;
    float nearestDistance = NO_MODEL_DISTANCE;
    for (const GameObjectLink link : lists_.models.links()) {
        Model* other = resolveAs<Model>(link, OBJECT_MODEL);
        if (!other || other == &model || (other->flagWord() & CANDIDATE) != CANDIDATE)
            continue;
        PoseMatrix pose;
        (void)other->getWorldPose(pose);
        const Vector3 d{pose.origin.x - own.origin.x, pose.origin.y - own.origin.y, pose.origin.z - own.origin.z};
        const float distance = d.x * d.x + d.y * d.y + d.z * d.z;
        if (distance < nearestDistance) {
            nearestDistance = distance;
            nearest = other;
        }
    }
    return nearest;
}

bool Scene::findLookTarget(PoseMatrix& out, const Model* looker) const
{
    if (GameObject* dialog = mainDialog(); dialog && looker && host_)
        return host_->dialogLookPoint(*dialog, out, *looker);
    if (host_ && host_->worldCameraMode() == CAMERA_MODE_3D)
        return false;
    if (cameras_.empty())
        return false;
    const CameraCore& camera = *cameras_.front();
    constexpr uint32_t CANDIDATE = Model::FLAG_LOOK_TARGET | Model::FLAG_IN_VIEW;
    const float maxDistance = dofMaximumFocusAimDistance();
    std::vector<FocusCandidate> candidates;
    for (const GameObjectLink link : lists_.models.links()) {
        const Model* model = resolveAs<Model>(link, OBJECT_MODEL);
        if (!model || (model->flagWord() & CANDIDATE) != CANDIDATE || !model->isActive())
            continue;
        PoseMatrix head;
        model->headPose(head);
        const Vector3 v = camera.viewPose().transformPoint(head.origin);
        const float side = std::sqrt(v.x * v.x + v.y * v.y);
        const float distance = std::sqrt(side * side + v.z * v.z);
        const float angle = std::atan2(-v.z, side);
        if (distance <= maxDistance && angle >= LOOK_TARGET_MIN_ANGLE)
            candidates.push_back({head, angle, -v.z});
    }
    if (candidates.empty())
        return false;
    if (const FocusCandidate* steep = deepestLookCandidate(candidates, dofMaximumFocusAngle()); steep) {
        out = steep->head;
        if (steep->depth > 0.0f)
            return true;
    }
    // Every candidate is at least LOOK_TARGET_MIN_ANGLE steep.
    const FocusCandidate* any = deepestLookCandidate(candidates, LOOK_TARGET_MIN_ANGLE);
    out = any->head;
    return any->depth > 0.0f;
}

} // namespace kv
