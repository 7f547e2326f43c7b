// Resolves the target and the orbit centre a camera command names, at the
// time its placement is built: the pose of an object (or waypoint, dialog
// alias, "%camera%") and one of its bones, with the command's height added.
// The poses come from the game through a narrow query.
#pragma once

#include "core/math/PoseMatrix.h"
#include "scene/CameraCommand.h"

namespace kv {

class CameraEntityPoses {
public:
    virtual ~CameraEntityPoses() = default;
    // The pose of `object`, at `bone` unless it is empty; false when either
    // is unknown.
    virtual bool entityPose(const char* object, const char* bone, PoseMatrix& pose) = 0;
};

// What a word looks at: the entity's pose with its offset added to the
// height. A bone that cannot be found is dropped from the record together
// with the offset (the next attempt uses the object itself); false then, and
// for an entity without a name.
bool resolveTargetPose(CameraEntityPoses& poses, CameraEntity& entity, PoseMatrix& pose);
// What a word turns about. Without an object: `point` moved `offset` metres along the camera pose's
// third axis, backwards. Otherwise the entity's origin raised by its offset;
// a bone that cannot be found is dropped (the offset stays) and the result is
// false.
bool resolveCentrePoint(CameraEntityPoses& poses, CameraEntity& entity, Vector3& point, const PoseMatrix& camera);

} // namespace kv
