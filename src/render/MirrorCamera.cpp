/*
 * Turns the scene's current camera into its mirror image for one pass and back again. begin saves
 * the pose, sets the reflected one, then builds the clip plane from the camera as it now stands;
 * end restores the pose. One saved pose is held, so the calls must be paired and not nested.
 */
#include "render/MirrorCamera.h"

#include "platform/gfx/GfxMath.h"
#include "render/RenderScene.h"
#include "render/VideoDevice.h"

#include <cstring>

namespace kv {

using namespace platform;

PoseMatrix MirrorCamera::reflect(const PoseMatrix& pose, float planeHeight)
{
    const Vector3& side = pose.rotation.row[0];
    const Vector3& forward = pose.rotation.row[2];
    const Vector3 mirroredForward {forward.x, -forward.y, forward.z};
    // A rolled camera's side axis need not be perpendicular to the mirrored forward, so two cross
    // products rebuild an orthogonal basis around forward.
    const Vector3 up = normalized(cross(mirroredForward, side));
    const Vector3 mirroredSide = normalized(cross(up, mirroredForward));
    PoseMatrix reflected;
    reflected.rotation.row[0] = mirroredSide;
    reflected.rotation.row[1] = up;
    reflected.rotation.row[2] = mirroredForward;
    // With the plane at 10, a camera at height 13 moves to 20 - 13 = 7.
    reflected.origin = {pose.origin.x, 2.0f * planeHeight - pose.origin.y, pose.origin.z};
    return reflected;
}

GfxPlane MirrorCamera::clipPlane(const std::array<float, 3>& point, const std::array<float, 3>& normal,
    const Matrix4& viewProjection)
{
    const GfxPlane plane =
        gfxPlaneFromPointNormal({point[0], point[1], point[2]}, {normal[0], normal[1], normal[2]});
    GfxMatrix matrix;
    std::memcpy(matrix.m.data(), &viewProjection.m[0][0], sizeof(viewProjection.m));
    // Planes transform by the inverse transpose of the matrix that moves points.
    GfxMatrix inverse;
    // A camera without an inverse sees nothing to clip: the plane stays in world space.
    if (!gfxMatrixInverse(&inverse, nullptr, gfxMatrixTranspose(matrix)))
        return plane;
    return gfxPlaneTransform(plane, inverse);
}

void MirrorCamera::begin(RenderScene& scene, VideoDevice& video, const std::array<float, 3>& point,
    const std::array<float, 3>& normal, const CurrentTime& time)
{
    const RenderCamera* camera = scene.currentCamera();
    if (camera == nullptr)
        return;
    saved_ = camera->pose;
    scene.setCameraPose(reflect(saved_, point[1]), time);
    // The camera is read again because the plane needs the reflected view, not the saved one.
    const GfxPlane plane = clipPlane(point, normal, scene.currentCamera()->viewProjection);
    (void)video.setClipPlane(&plane); // a refused plane draws the pass unclipped
}

void MirrorCamera::end(RenderScene& scene, VideoDevice& video, const CurrentTime& time)
{
    if (scene.currentCamera() != nullptr)
        scene.setCameraPose(saved_, time);
    (void)video.setClipPlane(nullptr); // without a device there is nothing to turn off
}

} // namespace kv
