// The segment a line camera slides on, from its start S to its end T, and
// the rope that holds the camera at a distance from what it looks at.
#pragma once

#include "core/math/Vector3.h"

namespace kv {

struct AutoCameraSegment {
    AutoCameraSegment(const Vector3& start, const Vector3& end);

    // p moved onto the segment: before S gives S, beyond T gives T.
    Vector3 clamp(const Vector3& p) const;
    // The foot of the perpendicular from p on the line through S and T.
    Vector3 foot(const Vector3& p) const;
    // The point at rope length from p on the S side of p's foot (the foot
    // itself when p is nearer the line than the rope), kept on the segment.
    Vector3 ropePoint(float rope, const Vector3& p) const;
    // From `previous`, along the line towards p's foot by as much as the
    // foot lies more than a rope length away.
    Vector3 ropeFollow(float rope, const Vector3& p, const Vector3& previous) const;

    Vector3 start;
    Vector3 end;
    // Unit direction from S to T; zero when they coincide.
    Vector3 direction;
};

} // namespace kv
