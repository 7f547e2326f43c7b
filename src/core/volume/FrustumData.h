// The view-frustum record of the intersection volumes. The apex is the camera
// pose's origin and the camera looks along its -z axis. Normal 0 faces back
// (the camera's z axis); normals 1 to 4 are the outward normals of the right,
// left, top and bottom planes.
#pragma once

#include "core/math/Matrix4.h"
#include "core/math/PoseMatrix.h"
#include "core/math/Vector3.h"

namespace kv {

struct FrustumData {
    static constexpr int NORMAL_COUNT = 5;

    Matrix4 projection;
    Vector3 localNormals[NORMAL_COUNT];
    Vector3 worldNormals[NORMAL_COUNT];
    PoseMatrix cameraPose;
    PoseMatrix secondPose;
    float far = 0.0f;
};

// The local plane normals and the projection for the full field-of-view angles
// in degrees and the near and far distances.
void setFrustumAngles(FrustumData& frustum, float horizontalDegrees, float verticalDegrees, float near, float far);

// Places the frustum at cameraPose: world normals from the local ones.
void setFrustumPoses(FrustumData& frustum, const PoseMatrix& secondPose, const PoseMatrix& cameraPose);

} // namespace kv
