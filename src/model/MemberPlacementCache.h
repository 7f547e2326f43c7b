// A model's last placement of one of its meshes in the world: the mesh's own
// placement followed by the model's pose with each axis scaled. Every draw
// of an element asks for it, and a model that stands still gives the same
// three inputs draw after draw. The key is their bits, not their values (0
// and -0 differ, a NaN matches itself), so the answer is always the one a
// fresh composition of the same bits gives.
#pragma once

#include "core/math/PoseMatrix.h"
#include "model/BitKey.h"
#include "core/math/Vector3.h"

namespace kv {

// A model's pose with each axis of its turn scaled: how a model's scale
// reaches the world.
PoseMatrix poseWithScaledAxes(const PoseMatrix& pose, const Vector3& scale);

class MemberPlacementCache {
public:
    // The composition, worked out afresh.
    static PoseMatrix compose(const PoseMatrix& meshPlacement, const PoseMatrix& pose, const Vector3& scale);

    const PoseMatrix& placementOf(const PoseMatrix& meshPlacement, const PoseMatrix& pose, const Vector3& scale);

private:
    BitKey<PoseMatrix, PoseMatrix, Vector3> key_;
    PoseMatrix placement_;
};

} // namespace kv
