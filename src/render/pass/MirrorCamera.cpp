/*
 * Builds the view of a water mirror: the frame's view is copied, its camera pose reflected and its
 * matrices rebuilt from that pose.
 */
#include "render/pass/MirrorCamera.h"

#include "platform/gfx/GfxMath.h"
#include "render/device/DeviceMatrix.h"
#include "render/pass/RenderCameraMatrices.h"

namespace kv {

using namespace platform;

PoseMatrix MirrorCamera::reflect(const PoseMatrix& pose, float planeHeight)
{
    const Vector3& side = pose.rotation.row[0];
    const Vector3& forward = pose.rotation.row[2];
    const Vector3 mirroredForward {forward.x, -forward.y, forward.z};
    // Negating y in all three axes would flip their handedness, so only forward is mirrored and
    // the other two come from cross products.
    const Vector3 up = normalized(cross(mirroredForward, side));
    const Vector3 mirroredSide = normalized(cross(up, mirroredForward));
    PoseMatrix reflected;
    reflected.rotation.row[0] = mirroredSide;
    reflected.rotation.row[1] = up;
    reflected.rotation.row[2] = mirroredForward;
    // With the plane at height 2, a camera at height 5 goes to 4 - 5 = -1.
    reflected.origin = {pose.origin.x, 2.0f * planeHeight - pose.origin.y, pose.origin.z};
    return reflected;
}

GfxPlane MirrorCamera::clipPlane(const std::array<float, 3>& point, const std::array<float, 3>& normal,
    const Matrix4& viewProjection)
{
    const GfxPlane plane =
        gfxPlaneFromPointNormal({point[0], point[1], point[2]}, {normal[0], normal[1], normal[2]});
    // Planes transform by the inverse transpose of the matrix that moves points, hence the
    // transpose before inverting.
    const GfxMatrix matrix = toGfxMatrix(viewProjection);
    GfxMatrix inverse;
    // A camera without an inverse sees nothing to clip: the plane stays in world space.
    if (!gfxMatrixInverse(&inverse, nullptr, gfxMatrixTranspose(matrix)))
        return plane;
    return gfxPlaneTransform(plane, inverse);
}

FrameView MirrorCamera::reflectedView(const FrameView& frame, const std::array<float, 3>& point)
{
    FrameView view = frame;
    view.pass = FramePass::MIRROR;
    // The copied camera keeps its projection and kind; only the pose and the matrices that depend
    // on it change.
    placeRenderCamera(view.camera, reflect(frame.camera.pose, point[1]));
    return view;
}

} // namespace kv
