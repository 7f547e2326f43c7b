// Pose arithmetic of models that needs no model: the blend of two poses that
// the skin update's baked frames use.
#pragma once

#include "core/math/PoseMatrix.h"

namespace kv {

// The axes turned from a towards b by t, and the origin weighted the same
// way: (1 - t) x a + t x b.
void blendPoses(PoseMatrix& out, const PoseMatrix& a, const PoseMatrix& b, float t);

} // namespace kv
