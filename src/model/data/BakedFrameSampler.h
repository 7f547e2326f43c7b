// The baked frame animation of a mesh, sampled: at a position (in
// animation cycles, any real number) the fractional frame is
// f = (frames - 1) x frac(position); frames k = trunc f and
// min(k + 1, frames - 1) are blended at f - k.
#pragma once

#include "core/math/PoseMatrix.h"

#include <cstdint>

namespace kv {

class KvMesh;

// Axes and origin alike: (1 - t) x a + t x b.
PoseMatrix blendBakedFrames(const PoseMatrix& a, const PoseMatrix& b, float t);

// One bone's matrix at a position; false (out untouched) when the mesh has no
// baked frames or no such bone.
bool sampleBakedFrame(const KvMesh& mesh, int32_t bone, double position, PoseMatrix& out);

} // namespace kv
