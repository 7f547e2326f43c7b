#include "render/pass/RenderCameraMatrices.h"

#include <cstring>

namespace kv {

platform::GfxMatrix gfxMatrixOf(const Matrix4& matrix)
{
    platform::GfxMatrix out;
    std::memcpy(out.m.data(), &matrix.m[0][0], sizeof(matrix.m));
    return out;
}

ShaderCameraMatrices shaderCameraOf(const RenderCamera& camera)
{
    return {gfxMatrixOf(camera.view), gfxMatrixOf(camera.viewInverse), gfxMatrixOf(camera.projection),
        gfxMatrixOf(camera.viewProjection)};
}

void placeRenderCamera(RenderCamera& camera, const PoseMatrix& pose)
{
    camera.pose = pose;
    Matrix4 inverse;
    Matrix4 view;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            inverse.m[row][column] = pose.rotation(row, column);
            view.m[column][row] = pose.rotation(row, column);
        }
    }
    const Vector3& o = pose.origin;
    inverse.m[3][0] = o.x;
    inverse.m[3][1] = o.y;
    inverse.m[3][2] = o.z;
    inverse.m[3][3] = 1.0f;
    // The view undoes the pose: -origin times the transposed axes.
    for (int column = 0; column < 3; ++column)
        view.m[3][column] = -(o.x * view.m[0][column] + o.y * view.m[1][column] + o.z * view.m[2][column]);
    view.m[3][3] = 1.0f;
    camera.view = view;
    camera.viewInverse = inverse;
    Matrix4 product;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += view.m[row][k] * camera.projection.m[k][column];
            product.m[row][column] = sum;
        }
    }
    camera.viewProjection = product;
}

} // namespace kv
