/*
 * Converts a camera's matrices for the shaders, and rebuilds them when the camera is given a new
 * pose.
 */
#include "render/pass/RenderCameraMatrices.h"

namespace kv {

ShaderCameraMatrices shaderCameraOf(const RenderCamera& camera)
{
    return {toGfxMatrix(camera.view), toGfxMatrix(camera.viewInverse), toGfxMatrix(camera.projection),
        toGfxMatrix(camera.viewProjection)};
}

// The camera's projection must be set beforehand, as the view-projection is made from it.
void placeRenderCamera(RenderCamera& camera, const PoseMatrix& pose)
{
    camera.pose = pose;
    Matrix4 inverse;
    Matrix4 view;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            inverse.m[row][column] = pose.rotation(row, column);
            // Transposing inverts the rotation only while the pose's axes are unit length and
            // perpendicular. With unrotated axes and origin (1, 2, 3), the view's fourth row
            // becomes (-1, -2, -3).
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
    camera.viewProjection = view * camera.projection;
}

} // namespace kv
