// The oriented-box record of the intersection volumes: a placement with unit
// axes, the half extents along those axes, and the eight corners in world
// space. With O the origin, X, Y, Z the axes and (a, b, c) the half extents,
// corners 0..3 are O - cZ + (-aX - bY, -aX + bY, +aX + bY, +aX - bY) and
// corners 4..7 the same four with + cZ.
#pragma once

#include "core/math/PoseMatrix.h"
#include "core/math/Vector3.h"

namespace kv {

struct BoxData {
    Vector3 corners[8];
    PoseMatrix pose;
    Vector3 halfExtents;

    // Recomputes the corners from pose and halfExtents.
    void updateCorners();
};

// The box of the given half extents placed by pose: each half extent scaled by
// the length of its axis, the axes normalised, the corners computed.
BoxData computeOBBox(const Vector3& halfExtents, const PoseMatrix& pose);

} // namespace kv
