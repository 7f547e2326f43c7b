/*
 * Normalises and interpolates quaternions, returning the input unchanged where a division would
 * break down.
 */
#include "core/math/Quaternion.h"

#include <cmath>
#include <limits>

namespace kv {

void normalizeQuaternion(Quaternion& q)
{
    constexpr float epsilon = std::numeric_limits<float>::epsilon();
    const float len = std::sqrt(dot(q, q));
    // Written as a negation so that a NaN length is caught too.
    if (!(len > 0.0f) || !std::isfinite(len))
        return;
    const float k = 1.0f / len;
    if (k >= -epsilon && k <= epsilon)
        return;
    q.x *= k;
    q.y *= k;
    q.z *= k;
    q.w *= k;
}

Quaternion slerpQuaternion(const Quaternion& a, const Quaternion& b, float t)
{
    float d = dot(a, b);
    float sign = 1.0f;
    // q and -q are the same rotation; flipping b's sign takes the shorter way round.
    if (d < 0.0f) {
        d = -d;
        sign = -1.0f;
    }
    const float sinSquared = 1.0f - d * d;
    // Also catches d rounded above 1, where the square root would give NaN.
    if (sinSquared < 1e-16f)
        return a;
    const float theta = std::atan2(std::sqrt(sinSquared), d);
    const float sinTheta = std::sin(theta);
    const float wa = std::sin((1.0f - t) * theta) / sinTheta;
    const float wb = sign * std::sin(t * theta) / sinTheta;
    return {wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
}

} // namespace kv
