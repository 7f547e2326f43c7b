// The mouse-look step: turns a look orientation by a mouse movement and feeds
// the result to the first stage of a rotation smoother.
#pragma once

#include "core/math/Matrix3.h"
#include "core/math/QuadSmoother.h"

namespace kv {

// Turns look (rows X, Y, Z) by dx × -0.01 radians about the world up and
// pitches it by dy × 0.01 radians about its X row, dy clamped to ±25 and the
// pitch kept within the allowed range (otherwise only the turn applies). The
// result is rebuilt upright (X level) and orthonormal; stage takes its
// quaternion and time.
void turnLookOrientation(Matrix3& look, QuadStage& stage, float dx, float dy, double time);

} // namespace kv
