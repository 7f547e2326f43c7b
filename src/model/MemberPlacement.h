// Where a model places one of its meshes in the world: the mesh's own
// placement followed by the model's pose with each axis scaled.
#pragma once

#include "core/math/PoseMatrix.h"
#include "core/math/Vector3.h"

namespace kv {

// A model's pose with each axis of its turn scaled: how a model's scale
// reaches the world.
PoseMatrix poseWithScaledAxes(const PoseMatrix& pose, const Vector3& scale);

// The mesh placement followed by the pose with scaled axes. It is worked out
// at every ask and not kept with the model: a frame of many models is bound
// by the trips to memory for their records, and a kept copy with the inputs
// it came from is more to read than the few products it saves.
PoseMatrix composeMemberPlacement(const PoseMatrix& meshPlacement, const PoseMatrix& pose, const Vector3& scale);

} // namespace kv
