// What the world places on the input core's cameras: the fixed camera on a
// camera waypoint and the first-person camera's offset and distance, and the
// pointer the screen actions are tested under.
#include "app/GameCore.h"

#include "core/log/Logger.h"
#include "core/math/PoseMatrix.h"
#include "core/time/CurrentTime.h"
#include "core/time/TimeCore.h"
#include "input/InputCore.h"
#include "scene/Scene.h"

namespace kv {

bool GameCore::setCameraPose(const char* waypoint, float scale)
{
    const PoseMatrix* pose = scene_findWaypoint(Scene::WAYPOINT_CAMERA, waypoint);
    if (!pose)
        return logger().error("Can't setup fixed camera position to camera waypoint [%s]: Waypoint not found",
            waypoint ? waypoint : "");
    placeFreeCameraRig(*pose, scale, CurrentTime(*clocks_, -1.0));
    return true;
}

void GameCore::setFirstPersonOffset(float x, float y, float z)
{
    input_->characterRig().offset = {x, y, z};
}

void GameCore::setFirstPersonDistance(float distance)
{
    input_->characterRig().distance = distance;
}

void GameCore::placeFreeCameraRig(const PoseMatrix& pose, float scale, const CurrentTime& time)
{
    input_->freeRig().setFromPose(pose, time);
    input_->freeRig().scale = scale;
}

void GameCore::resetCharacterCameraRig(const PoseMatrix& facing, const CurrentTime& time)
{
    input_->characterRig().setFromPose(facing, time);
}

Vector3 GameCore::pointerPosition() const
{
    const InputVirtualPointer& cursor = input_->virtualDevices().cursor();
    return {cursor.x, cursor.y, 0.0f};
}

} // namespace kv
