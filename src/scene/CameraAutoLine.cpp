/*
 * Finds points along the track of a sliding camera by projecting onto its unit direction.
 * ropePoint and ropeFollow both build on foot, but ropeFollow leaves its result unclamped, so its
 * caller has to clamp.
 */
#include "scene/CameraAutoLine.h"

#include <algorithm>
#include <cmath>

namespace kv {

AutoCameraSegment::AutoCameraSegment(const Vector3& from, const Vector3& to)
    : start(from), end(to), direction(normalized(to - from))
{
}

Vector3 AutoCameraSegment::clamp(const Vector3& p) const
{
    Vector3 result = p;
    if (dot(result - start, direction) < 0.0f)
        result = start;
    if (dot(result - end, normalized(start - end)) < 0.0f)
        result = end;
    return result;
}

Vector3 AutoCameraSegment::foot(const Vector3& p) const
{
    return start + direction * dot(p - start, direction);
}

Vector3 AutoCameraSegment::ropePoint(float rope, const Vector3& p) const
{
    Vector3 f = foot(p);
    // By Pythagoras: with rope 5 and p 3 off the line, rest is 16 and the point lies 4 before the
    // foot.
    const float rest = rope * rope - lengthSquared(p - f);
    if (rest > 0.0f)
        f = f - direction * std::sqrt(rest);
    return clamp(f);
}

Vector3 AutoCameraSegment::ropeFollow(float rope, const Vector3& p, const Vector3& previous) const
{
    Vector3 towards = foot(p) - previous;
    const float len = length(towards);
    if (len != 0.0f)
        towards = towards * (1.0f / len);
    const float lag = std::max(len - rope, 0.0f);
    return foot(previous + towards * lag);
}

} // namespace kv
