// The sphere record of the intersection volumes: a placement with unit axes,
// its inverse, and the radius with its square.
#pragma once

#include "core/math/PoseMatrix.h"
#include "core/math/Vector3.h"

namespace kv {

struct BoundingSphere {
    PoseMatrix inversePose;
    PoseMatrix pose;
    float radius = 0.0f;
    float radiusSquared = 0.0f;

    // Recomputes what follows from pose and radius: radiusSquared and the
    // inverse placement.
    void updateDerived();
};

// A sphere placed by pose: radius scaled by the longest axis of pose, axes
// then normalised.
BoundingSphere setSphereVolumePose(const PoseMatrix& pose, float radius);
// A sphere of unit axes around centre.
BoundingSphere setSphereVolume(const Vector3& centre, float radius);

} // namespace kv
