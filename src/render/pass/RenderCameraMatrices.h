// The four matrices of a render camera as the shader core takes them, a
// camera moved to a new pose.
#pragma once

#include "render/device/DeviceMatrix.h"
#include "render/pass/RenderCamera.h"
#include "render/resource/shader/ShaderCore.h"

namespace kv {

ShaderCameraMatrices shaderCameraOf(const RenderCamera& camera);
// The camera at `pose` (orthonormal axes): its pose, view, inverse view and
// view-projection follow; the projection stays.
void placeRenderCamera(RenderCamera& camera, const PoseMatrix& pose);

} // namespace kv
