// Pose arithmetic of models that needs no model: the blend of two poses that
// the skin update's baked frames use.
#pragma once

#include "core/math/PoseMatrix.h"

namespace kv {

// Each axis gets the direction of (1 - t) x a + t x b and the length
// (1 - t) x |a| + t x |b|, so scaled axes keep their scale; the origin is
// weighted the same way: (1 - t) x a + t x b.
void blendPoses(PoseMatrix& out, const PoseMatrix& a, const PoseMatrix& b, float t);

} // namespace kv
