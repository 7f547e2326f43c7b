#include "scene/CameraEntityPoses.h"

#include "core/log/Logger.h"

#include <algorithm>

namespace kv {

namespace {

// The pose of the entity with its offset in height; a missing bone is
// reported and forgotten (with the offset too when `dropOffset`).
bool lookUpEntity(CameraEntityPoses& poses, CameraEntity& entity, PoseMatrix& pose, bool dropOffset)
{
    if (poses.entityPose(entity.object, entity.bone, pose)) {
        pose.origin.y += entity.offset;
        return true;
    }
    if (entity.bone[0] == '\0')
        return logger().error("Expected object name for camera target");
    logger().error("Camera target: Can't find bone [%s] in model [%s]", entity.bone, entity.object);
    logger().error("Remove bone link from this camera target");
    std::fill(std::begin(entity.bone), std::end(entity.bone), '\0');
    if (dropOffset)
        entity.offset = 0.0f;
    return false;
}

} // namespace

bool resolveTargetPose(CameraEntityPoses& poses, CameraEntity& entity, PoseMatrix& pose)
{
    return lookUpEntity(poses, entity, pose, true);
}

bool resolveCentrePoint(CameraEntityPoses& poses, CameraEntity& entity, Vector3& point, const PoseMatrix& camera)
{
    if (entity.object[0] == '\0') {
        point = point - camera.rotation.row[2] * entity.offset;
        return true;
    }
    PoseMatrix pose;
    if (!lookUpEntity(poses, entity, pose, false))
        return false;
    point = pose.origin;
    return true;
}

} // namespace kv
