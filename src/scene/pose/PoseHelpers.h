// Small geometry and naming helpers of poses: how far a point lies from a
// walking segment, and which object and bone a particle pose hangs on.
#pragma once

#include "core/math/Vector3.h"
#include "core/object/GameObjectLink.h"

#include <string>

namespace kv {

class KvPose;

// What a pose gives for no usable segment, or a point beside it.
inline constexpr float POSE_SEGMENT_FAR = 10000.0f;

// The distance of p from the line through a and b when the foot of p lies on
// the segment (up to 0.01 before a), else POSE_SEGMENT_FAR; a segment of no
// length also gives POSE_SEGMENT_FAR.
float pointSegmentDistance(const Vector3& a, const Vector3& b, const Vector3& p);

// Finds a scene object by name for parseParentName; a missing object is
// reported by the finder ("Can't find game object with name [%s]") and
// gives 0.
class PoseObjectFinder {
public:
    virtual GameObjectLink findObject(const std::string& name) = 0;

protected:
    ~PoseObjectFinder() = default;
};

// A pose name "instance--object.bone" names the effect's own instance name,
// the object it hangs on and the bone (optional, after the first '.'). The
// pair "--" is looked for among the first 126 characters; without it the
// whole name is the instance name, the bone empty and the parent 0.
void parseParentName(const KvPose& pose, PoseObjectFinder& finder, GameObjectLink& parent,
                     std::string& instanceName, std::string& boneName);

} // namespace kv
