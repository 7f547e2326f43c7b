/*
 * Measures how far a point lies from a walking segment, and splits a pose name into instance,
 * object and bone.
 */
#include "scene/pose/PoseHelpers.h"

#include "scene/pose/KvPose.h"

namespace kv {

float pointSegmentDistance(const Vector3& a, const Vector3& b, const Vector3& p)
{
    const Vector3 d = b - a;
    const float segmentLength = length(d);
    if (segmentLength == 0.0f)
        return POSE_SEGMENT_FAR;
    const Vector3 u = d * (1.0f / segmentLength);
    const Vector3 toA = a - p;
    // t is minus the distance from a to the foot of p. With a (0, 0, 0), b (10, 0, 0) and p (3, 4,
    // 0), t is -3, within the length of 10, and the result is 4.
    const float t = dot(toA, u);
    // Up to 0.01 before a still counts as on the segment.
    if (t <= 0.01f && -t <= segmentLength)
        return length(cross(toA, u)) / length(u);
    return POSE_SEGMENT_FAR;
}

void parseParentName(const KvPose& pose, PoseObjectFinder& finder, GameObjectLink& parent,
                     std::string& instanceName, std::string& boneName)
{
    const std::string& name = pose.name();
    instanceName = name;
    boneName.clear();
    const size_t pair = name.find("--");
    // "fire--torch.hand" gives instance "fire", object "torch" and bone "hand".
    if (pair == std::string::npos || pair >= 126) {
        parent = 0u;
        return;
    }
    std::string object = name.substr(pair + 2, KvPose::NAME_LIMIT);
    instanceName.resize(pair);
    const size_t boneMark = object.find('.');
    if (boneMark != std::string::npos) {
        boneName = object.substr(boneMark + 1);
        object.resize(boneMark);
    }
    parent = finder.findObject(object);
}

} // namespace kv
