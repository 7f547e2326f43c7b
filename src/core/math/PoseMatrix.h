// A placement: three axis rows X, Y, Z (a rotation that may carry scale) and an
// origin T, 12 floats in that order. Points transform as row vectors,
// p × R + T = p.x X + p.y Y + p.z Z + T; "a then b" is a × b.
#pragma once

#include "core/math/Matrix3.h"
#include "core/math/Matrix4.h"
#include "core/math/Vector3.h"

#include <type_traits>

namespace kv {

class XmlTag;

struct PoseMatrix {
    Matrix3 rotation = Matrix3::identity();
    Vector3 origin;

    static constexpr PoseMatrix identity() { return {}; }
    static constexpr PoseMatrix translation(const Vector3& t) { return {Matrix3::identity(), t}; }

    // The rotation by angle radians about axis (expected unit length): the rows
    // a placement takes for that turn, origin left to the caller.
    static Matrix3 fromAxisAngle(float angle, const Vector3& axis);

    // p × R + T.
    constexpr Vector3 transformPoint(const Vector3& p) const { return p * rotation + origin; }
    // v × R: a direction, without the origin.
    constexpr Vector3 rotateVector(const Vector3& v) const { return v * rotation; }

    // This placement followed by other.
    constexpr void multiply(const PoseMatrix& other)
    {
        rotation = rotation * other.rotation;
        origin = origin * other.rotation + other.origin;
    }
    // Each axis row turned by other's rotation; the origin stays.
    constexpr void rotate(const Matrix3& other) { rotation = rotation * other; }
    // Axes and origin turned by other's rotation, without translation.
    constexpr void rotateWithOrigin(const Matrix3& other)
    {
        rotation = rotation * other;
        origin = origin * other;
    }

    // The placement that undoes this one: R⁻¹ and -T × R⁻¹.
    PoseMatrix inverse() const;

    // The axes and the origin as children of `tag`: v-x, v-y, v-z and c, each
    // of class "Vector" with x, y and z ("%f").
    void dumpXml(XmlTag& tag) const;

    // Rotation by slerp, origin linearly.
    static PoseMatrix blend(const PoseMatrix& a, const PoseMatrix& b, float t);

    // Rows 0 to 2 (first three columns) become the axes, row 3 the origin.
    static constexpr PoseMatrix fromMatrix4x4(const Matrix4& m)
    {
        PoseMatrix pose;
        for (int r = 0; r < 3; ++r)
            pose.rotation.row[r] = {m.m[r][0], m.m[r][1], m.m[r][2]};
        pose.origin = {m.m[3][0], m.m[3][1], m.m[3][2]};
        return pose;
    }
    // Axes as rows with 0 in the fourth column, the origin as the fourth row with 1.
    constexpr Matrix4 toMatrix4x4() const
    {
        Matrix4 m;
        for (int r = 0; r < 3; ++r) {
            m.m[r][0] = rotation.row[r].x;
            m.m[r][1] = rotation.row[r].y;
            m.m[r][2] = rotation.row[r].z;
        }
        m.m[3][0] = origin.x;
        m.m[3][1] = origin.y;
        m.m[3][2] = origin.z;
        m.m[3][3] = 1.0f;
        return m;
    }

    friend constexpr bool operator==(const PoseMatrix&, const PoseMatrix&) = default;
};

static_assert(sizeof(PoseMatrix) == 48 && std::is_standard_layout_v<PoseMatrix>);

} // namespace kv
