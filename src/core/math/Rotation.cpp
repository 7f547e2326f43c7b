/*
 * Converts rotations between matrix and quaternion form, with rows as the turned axes, and builds
 * blending on the round trip. Both conversions must keep the same sign convention, or a blend
 * would turn the wrong way.
 */
#include "core/math/Rotation.h"

#include <cmath>

namespace kv {

Matrix3 quaternionToMatrix3(const Quaternion& q)
{
    const float x = q.x;
    const float y = q.y;
    const float z = q.z;
    const float w = q.w;
    return {{
        {1.0f - 2.0f * y * y - 2.0f * z * z, 2.0f * (x * y + z * w), 2.0f * (x * z - y * w)},
        {2.0f * (x * y - z * w), 1.0f - 2.0f * x * x - 2.0f * z * z, 2.0f * (y * z + x * w)},
        {2.0f * (x * z + y * w), 2.0f * (y * z - x * w), 1.0f - 2.0f * x * x - 2.0f * y * y},
    }};
}

Quaternion quaternionFromMatrix(const Matrix3& m)
{
    Quaternion q;
    const float trace = m(1, 1) + m(2, 2) + m(0, 0);
    if (trace >= 0.0f) {
        // For a unit quaternion trace + 1 is 4w², so s = 2|w| and k = 1 / (4|w|). The difference
        // m(1, 2) - m(2, 1) is 4xw, which k reduces to x, up to a common sign.
        const float s = std::sqrt(trace + 1.0f);
        const float k = 0.5f / s;
        q.w = 0.5f * s;
        q.x = (m(1, 2) - m(2, 1)) * k;
        q.y = (m(2, 0) - m(0, 2)) * k;
        q.z = (m(0, 1) - m(1, 0)) * k;
        return q;
    }

    // Picks the largest component to divide by, as w may be 0 here. A half turn about z has
    // diagonal (-1, -1, 1): i = 2, s = 2, and q = (0, 0, 1, 0).
    int i = 0;
    if (m(1, 1) > m(0, 0))
        i = 1;
    if (m(2, 2) > m(i, i))
        i = 2;

    if (i == 0) {
        const float s = std::sqrt(m(0, 0) - (m(1, 1) + m(2, 2)) + 1.0f);
        const float k = 0.5f / s;
        q.x = 0.5f * s;
        q.y = (m(1, 0) + m(0, 1)) * k;
        q.z = (m(2, 0) + m(0, 2)) * k;
        q.w = (m(1, 2) - m(2, 1)) * k;
    } else if (i == 1) {
        const float s = std::sqrt(m(1, 1) - (m(0, 0) + m(2, 2)) + 1.0f);
        const float k = 0.5f / s;
        q.y = 0.5f * s;
        q.z = (m(2, 1) + m(1, 2)) * k;
        q.x = (m(1, 0) + m(0, 1)) * k;
        q.w = (m(2, 0) - m(0, 2)) * k;
    } else {
        const float s = std::sqrt(m(2, 2) - (m(1, 1) + m(0, 0)) + 1.0f);
        const float k = 0.5f / s;
        q.z = 0.5f * s;
        q.x = (m(2, 0) + m(0, 2)) * k;
        q.y = (m(2, 1) + m(1, 2)) * k;
        q.w = (m(0, 1) - m(1, 0)) * k;
    }
    return q;
}

Matrix3 blendRotation(const Matrix3& a, const Matrix3& b, float t)
{
    return quaternionToMatrix3(slerpQuaternion(quaternionFromMatrix(a), quaternionFromMatrix(b), t));
}

Matrix3 cameraAxesFacing(const Matrix3& facing)
{
    Matrix3 axes = facing;
    axes.row[2] = -axes.row[2];
    // The triple product is negative for a left-handed frame. From the identity, row 2 becomes (0,
    // 0, -1), the product is -1, and row 0 flips to (-1, 0, 0).
    if (dot(cross(axes.row[0], axes.row[1]), axes.row[2]) < 0.0f)
        axes.row[0] = -axes.row[0];
    return axes;
}

} // namespace kv
