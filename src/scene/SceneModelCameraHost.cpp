/*
 * Answers the questions a model's action items ask about the view, using the scene's current
 * camera. Each method that needs the camera fetches it anew through camera(), so a switch of
 * camera shows at the next call and no pointer is kept between calls. The camera may be null, and
 * each method then falls back to a neutral value or does nothing.
 */
#include "scene/SceneModelCameraHost.h"

#include "core/object/GameObjectLink.h"
#include "model/Model.h"
#include "scene/CameraCore.h"
#include "scene/CameraKinds.h"
#include "scene/Scene.h"

namespace kv {

CameraCore* SceneModelCameraHost::camera() const
{
    return scene_.currentSceneCamera();
}

bool SceneModelCameraHost::hasCamera() const
{
    return camera() != nullptr;
}

Vector3 SceneModelCameraHost::cameraPosition() const
{
    const CameraCore* current = camera();
    return current ? current->pose().origin : Vector3{};
}

Vector3 SceneModelCameraHost::cameraViewAxis() const
{
    // The camera looks along minus its third axis.
    const CameraCore* current = camera();
    // The third axis is returned without negation, so it points opposite to the direction of view.
    return current ? current->pose().rotation.row[2] : Vector3{0.0f, 0.0f, 1.0f};
}

Vector3 SceneModelCameraHost::projectToScreen(const Vector3& point) const
{
    const CameraCore* current = camera();
    // Without a camera the point comes back unprojected; hasCamera() tells the two cases apart.
    return current ? current->projectToScreen(point) : point;
}

float SceneModelCameraHost::cameraActionRange() const
{
    const CameraCore* current = camera();
    return current ? current->actionRange() : 0.0f;
}

bool SceneModelCameraHost::cursorDriven() const
{
    const CameraCore* current = camera();
    return current && current->host() && isCursorCameraMode(current->host()->worldCameraMode());
}

bool SceneModelCameraHost::testModelSpot(int32_t item, const Model& model, const Vector3& point)
{
    CameraCore* current = camera();
    return current && current->testModelSpot(item, GameObjectLink(&model).word(), point);
}

void SceneModelCameraHost::updateNearBoxSized(float range)
{
    // Only the range changes: the box's present width is read back and passed in again.
    if (CameraCore* current = camera())
        current->updateNearBoxSized(range, current->nearBoxWidth());
}

void SceneModelCameraHost::updateNearBox()
{
    if (CameraCore* current = camera())
        current->updateNearBox();
}

float SceneModelCameraHost::castRay(const Vector3& from, const Vector3& to, uint32_t /*mask*/) const
{
    // The full distance means nothing was hit: from (0,0,0) to (3,0,4) gives 5.
    return length(to - from);
}

void SceneModelCameraHost::pointerPosition(float& x, float& y) const
{
    // The centre is written first, so x and y hold a value even without a camera or host.
    x = CameraCore::SCREEN_WIDTH * 0.5f;
    y = CameraCore::SCREEN_HEIGHT * 0.5f;
    if (const CameraCore* current = camera(); current && current->host())
        current->host()->pointerPosition(x, y);
}

bool SceneModelCameraHost::boxInView(const IntersectionOBBox& box) const
{
    const CameraCore* current = camera();
    return current && box.intersects(current->frustum());
}

bool SceneModelCameraHost::boxWithinRange(const IntersectionOBBox& box) const
{
    const CameraCore* current = camera();
    if (!current)
        return false;
    // With the centre 120 away and a radius of 30, reach is 90. Inside the sphere it is negative.
    const float reach = length(box.bound.pose.origin - current->pose().origin) - box.bound.radius;
    return reach <= cameraRenderSettings().clipFar;
}

} // namespace kv
