// A companion's follow mode. walk_distance above 0: the model walks behind
// the main character through its character controller, and one left far
// behind out of sight is teleported near it; exactly 0: it stays once and
// the mode ends (-1); below 0: nothing.
#include "model/Model.h"

#include "model/ModelSceneHost.h"
#include "model/ModelSettings.h"

#include <cmath>

namespace kv {

namespace {

// Where a character stands: its first bone, or its own placement for a
// model without bones.
PoseMatrix standingPose(const Model& model)
{
    PoseMatrix pose;
    if (model.boneCount() == 0 || !model.getBoneWorldPose(pose, 0))
        (void)model.getWorldPose(pose);
    return pose;
}

// The horizontal unit direction from `from` to `to`; false when they stand
// one above the other.
bool horizontalDirection(const Vector3& from, const Vector3& to, Vector3& out)
{
    const Vector3 flat {to.x - from.x, 0.0f, to.z - from.z};
    const float reach = length(flat);
    if (!(reach > 0.0f) || !std::isfinite(reach))
        return false;
    out = flat * (1.0f / reach);
    return true;
}

// The axes of a character that faces along `direction` and stands upright.
Matrix3 rotationFromDirection(const Vector3& direction)
{
    const Vector3 up {0.0f, 1.0f, 0.0f};
    Matrix3 rotation;
    rotation.row[0] = direction;
    rotation.row[1] = up;
    rotation.row[2] = normalized(cross(direction, up));
    return rotation;
}

} // namespace

bool Model::followMainCharacter(const CurrentTime& time)
{
    if (walk_distance > 0.0f && !mainCharacter()) {
        const Model* main = sceneHost_ ? sceneHost_->mainCharacter() : nullptr;
        if (!main)
            return false;
        if (!modelInView())
            teleportNearMainCharacter(*main, time);
    }
    if (!controllerSlot_ || controllerSlot_->type() != ModelControllerType::Character)
        return true;
    if (walk_distance == 0.0f) {
        controllerSlot_->stay();
        walk_distance = -1.0f;
        return true;
    }
    if (walk_distance < 0.0f || controllerSlot_->isMoving())
        return true;
    const Model* main = sceneHost_ ? sceneHost_->mainCharacter() : nullptr;
    if (!main || main == this)
        return true;
    const float distance = modelSettings().companionWalkCoefficient * walk_distance;
    if (!controllerSlot_->follow2model(main->name(), 1.0f, distance))
        walk_distance = -1.0f;
    return true;
}

void Model::teleportNearMainCharacter(const Model& main, const CurrentTime& time)
{
    const PoseMatrix leader = standingPose(main);
    const PoseMatrix own = standingPose(*this);
    const float dx = leader.origin.x - own.origin.x;
    const float dz = leader.origin.z - own.origin.z;
    if (!(std::sqrt(dx * dx + dz * dz) > modelSettings().companionTeleportDistance))
        return;
    PoseMatrix point;
    if (!sceneHost_ || !sceneHost_->findFreeTeleportPoint(point))
        return;
    // It arrives facing the main character: the direction is taken from the
    // point it arrives at (from where it stood when the point lies right
    // under the main character).
    Vector3 facing;
    if (horizontalDirection(point.origin, leader.origin, facing) ||
        horizontalDirection(own.origin, leader.origin, facing))
        point.rotation = rotationFromDirection(facing);
    (void)teleport(point, time);
}

} // namespace kv
