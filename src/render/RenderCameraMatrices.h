// The four matrices of a render camera as the shader core takes them.
#pragma once

#include "render/RenderScene.h"
#include "render/shader/ShaderCore.h"

namespace kv {

ShaderCameraMatrices shaderCameraOf(const RenderCamera& camera);

} // namespace kv
