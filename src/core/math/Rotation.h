// Conversions between quaternions and rotation matrices, and blending of
// rotations through them.
#pragma once

#include "core/math/Matrix3.h"
#include "core/math/Quaternion.h"

namespace kv {

// The rotation of q, which is taken as unit length.
Matrix3 quaternionToMatrix3(const Quaternion& q);

// The quaternion of a rotation matrix (trace method, falling back to the
// largest diagonal element when the trace is negative).
Quaternion quaternionFromMatrix(const Matrix3& m);

// Slerp between the rotations a (t = 0) and b (t = 1).
Matrix3 blendRotation(const Matrix3& a, const Matrix3& b, float t);

// The axes of a camera that looks the way `facing`'s third axis points (a
// camera looks along minus its own): that axis negated, and the first with
// it when negating it alone mirrored the frame (a half turn about the up
// axis then, which keeps the look and the up). A mirrored matrix is no
// rotation: its quaternion would lose every turn about the up axis.
Matrix3 cameraAxesFacing(const Matrix3& facing);

} // namespace kv
