/*
 * Builds, inverts and blends placements, leaving the matrix inverse and the rotation blend to the
 * Matrix3 and Rotation helpers.
 */
#include "core/math/PoseMatrix.h"

#include "core/math/Rotation.h"

#include <cmath>

namespace kv {

Matrix3 PoseMatrix::fromAxisAngle(float angle, const Vector3& axis)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float u = 1.0f - c;
    const float x = axis.x;
    const float y = axis.y;
    const float z = axis.z;
    // A quarter turn about z has c = 0, s = 1, u = 1, so row X becomes (0, 1, 0).
    return {{
        {x * x * u + c, x * y * u + z * s, x * z * u - y * s},
        {x * y * u - z * s, y * y * u + c, y * z * u + x * s},
        {x * z * u + y * s, y * z * u - x * s, z * z * u + c},
    }};
}

PoseMatrix PoseMatrix::inverse() const
{
    PoseMatrix result;
    result.rotation = invertMatrix3(rotation);
    // Needs the inverted rotation from the line above. With scale 2 and origin (4, 0, 0) this
    // gives (-2, 0, 0): point 1 goes to 6 and back to 3 - 2 = 1.
    result.origin = -origin * result.rotation;
    return result;
}

PoseMatrix PoseMatrix::blend(const PoseMatrix& a, const PoseMatrix& b, float t)
{
    return {blendRotation(a.rotation, b.rotation, t), lerpVector3(a.origin, b.origin, t)};
}

} // namespace kv
