// What the world places on the input core's cameras: the fixed camera on a
// camera waypoint and the first-person camera's offset and distance, and the
// pointer the screen actions are tested under.
#include "app/GameCommands.h"

#include "core/log/Logger.h"
#include "core/math/PoseMatrix.h"
#include "core/time/CurrentTime.h"
#include "core/time/TimeCore.h"
#include "input/InputCore.h"
#include "scene/Scene.h"

namespace kv {

bool GameCommands::setCameraPose(const char* waypoint, float scale)
{
    const KvPose* pose = scene_findWaypoint(KVPOSE_CAMERA, waypoint);
    if (!pose)
        return logger().error("Can't setup fixed camera position to camera waypoint [%s]: Waypoint not found",
            waypoint ? waypoint : "");
    placeFreeCameraRig(pose->pose, scale, CurrentTime(cores_.clocks, -1.0));
    return true;
}

void GameCommands::setFirstPersonOffset(float x, float y, float z)
{
    cores_.input.characterRig().offset = {x, y, z};
}

void GameCommands::setFirstPersonDistance(float distance)
{
    cores_.input.characterRig().distance = distance;
}

void GameCommands::placeFreeCameraRig(const PoseMatrix& pose, float scale, const CurrentTime& time)
{
    cores_.input.freeRig().setFromPose(pose, time);
    cores_.input.freeRig().scale = scale;
}

void GameCommands::resetCharacterCameraRig(const PoseMatrix& facing, const CurrentTime& time)
{
    cores_.input.characterRig().setFromPose(facing, time);
}

Vector3 GameCommands::pointerPosition() const
{
    const InputVirtualPointer& cursor = cores_.input.virtualDevices().cursor();
    return {cursor.x, cursor.y, 0.0f};
}

} // namespace kv
