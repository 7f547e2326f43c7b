// Three float components: points, directions and extents of the engine's
// placement math. A plain value type; its layout is that of the stored records.
#pragma once

#include <cmath>
#include <type_traits>

namespace kv {

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    constexpr float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }

    constexpr Vector3& operator+=(const Vector3& o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vector3& operator-=(const Vector3& o)
    {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr Vector3& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    friend constexpr bool operator==(const Vector3&, const Vector3&) = default;
};

static_assert(sizeof(Vector3) == 12 && std::is_standard_layout_v<Vector3>);

constexpr Vector3 operator+(Vector3 a, const Vector3& b) { return a += b; }
constexpr Vector3 operator-(Vector3 a, const Vector3& b) { return a -= b; }
constexpr Vector3 operator-(const Vector3& a) { return {-a.x, -a.y, -a.z}; }
constexpr Vector3 operator*(Vector3 a, float s) { return a *= s; }
constexpr Vector3 operator*(float s, Vector3 a) { return a *= s; }

constexpr float dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

constexpr Vector3 cross(const Vector3& a, const Vector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

constexpr float lengthSquared(const Vector3& v) { return dot(v, v); }
inline float length(const Vector3& v) { return std::sqrt(lengthSquared(v)); }

// Unit vector along v; a zero vector stays zero rather than becoming NaN.
inline Vector3 normalized(const Vector3& v)
{
    const float len = length(v);
    return len > 0.0f ? v * (1.0f / len) : v;
}

// (1 - t) a + t b per component.
constexpr Vector3 lerpVector3(const Vector3& a, const Vector3& b, float t)
{
    return {(1.0f - t) * a.x + t * b.x, (1.0f - t) * a.y + t * b.y, (1.0f - t) * a.z + t * b.z};
}

constexpr void scaleVector3(Vector3& v, float s) { v *= s; }

} // namespace kv
