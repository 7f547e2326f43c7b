// The camera's views outside the frame: its reflection in the water for
// the mirror pass, and the drawing of its scene for that pass and the save
// screenshot.
#include "scene/CameraCore.h"

#include "platform/gfx/GfxMath.h"
#include "render/device/DeviceMatrix.h"
#include "render/pass/RenderViewDrawer.h"
#include "scene/CameraHost.h"
#include "scene/CameraKinds.h"

namespace kv {

namespace {

// `pose` seen from below a horizontal plane at `planeHeight`.
PoseMatrix reflectedPose(const PoseMatrix& pose, float planeHeight)
{
    const Vector3& side = pose.rotation.row[0];
    const Vector3& forward = pose.rotation.row[2];
    const Vector3 mirroredForward {forward.x, -forward.y, forward.z};
    const Vector3 up = normalized(cross(mirroredForward, side));
    const Vector3 mirroredSide = normalized(cross(up, mirroredForward));
    PoseMatrix reflected;
    reflected.rotation.row[0] = mirroredSide;
    reflected.rotation.row[1] = up;
    reflected.rotation.row[2] = mirroredForward;
    reflected.origin = {pose.origin.x, 2.0f * planeHeight - pose.origin.y, pose.origin.z};
    return reflected;
}

} // namespace

platform::GfxPlane CameraCore::beginMirrorView(const Vector3& point, const Vector3& normal, const CurrentTime& time)
{
    mirrorSavedPose_ = pose_;
    setPose(reflectedPose(pose_, point.y), time);
    const platform::GfxPlane plane = platform::gfxPlaneFromPointNormal({point.x, point.y, point.z}, {normal.x, normal.y, normal.z});
    platform::GfxMatrix inverse;
    // A projection without an inverse has no clip space: the plane stays as it is.
    if (!platform::gfxMatrixInverse(&inverse, nullptr, platform::gfxMatrixTranspose(toGfxMatrix(viewProjection()))))
        return plane;
    return platform::gfxPlaneTransform(plane, inverse);
}

void CameraCore::endMirrorView(const CurrentTime& time)
{
    setPose(mirrorSavedPose_, time);
}

bool CameraCore::renderView(RenderViewDrawer& drawer, int32_t kind, const CurrentTime& time) const
{
    const int32_t mode = host_ ? host_->worldCameraMode() : drawer.cameraMode();
    if (kind == CK_FOLLOW_MODE && mode == RENDER_CAMERA_MODE_STILLFRAME)
        return false;
    drawer.beginView(time);
    drawer.drawView(render_, kind == CK_FOLLOW_MODE ? resolvedKind() : kind);
    return true;
}

} // namespace kv
