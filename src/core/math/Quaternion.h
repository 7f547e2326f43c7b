// Rotations as unit quaternions (x, y, z, w), with normalisation and spherical
// interpolation. The identity is (0, 0, 0, 1).
#pragma once

#include <type_traits>

namespace kv {

struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    friend constexpr bool operator==(const Quaternion&, const Quaternion&) = default;
};

static_assert(sizeof(Quaternion) == 16 && std::is_standard_layout_v<Quaternion>);

constexpr Quaternion identityQuaternion() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

constexpr float dot(const Quaternion& a, const Quaternion& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

// Scales q to unit length. A quaternion of zero (or non-finite) length has no
// direction to keep and is left as it is instead of turning into NaN.
void normalizeQuaternion(Quaternion& q);

// Interpolates along the shorter arc from a (t = 0) to b (t = 1). Nearly equal
// rotations, b = a and b = -a among them, give a unchanged.
Quaternion slerpQuaternion(const Quaternion& a, const Quaternion& b, float t);

} // namespace kv
