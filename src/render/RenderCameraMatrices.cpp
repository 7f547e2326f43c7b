/*
 * Copies a render camera's view, inverse view, projection and view-projection matrices byte for
 * byte, without transposing, into a result independent of the camera.
 */
#include "render/RenderCameraMatrices.h"

#include <cstring>

namespace kv {

namespace {

platform::GfxMatrix gfxMatrixOf(const Matrix4& matrix)
{
    platform::GfxMatrix out;
    std::memcpy(out.m.data(), &matrix.m[0][0], sizeof(matrix.m));
    return out;
}

} // namespace

ShaderCameraMatrices shaderCameraOf(const RenderCamera& camera)
{
    return {gfxMatrixOf(camera.view), gfxMatrixOf(camera.viewInverse), gfxMatrixOf(camera.projection),
        gfxMatrixOf(camera.viewProjection)};
}

} // namespace kv
