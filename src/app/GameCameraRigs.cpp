// What the world places on the input core's cameras: the fixed camera on a
// camera waypoint and the first-person camera's offset and distance, and the
// pointer the screen actions are tested under.
//
// Until the input core owns its camera rigs and its virtual pointer, the
// placements reach no camera: they are traced with their values, and the
// pointer rests where the input core starts it. These few functions are the
// one place that changes when the rigs come.
#include "app/GameCore.h"

#include "core/debug/StandInTrace.h"
#include "core/log/Logger.h"
#include "core/math/PoseMatrix.h"
#include "core/time/CurrentTime.h"
#include "core/time/TimeCore.h"
#include "core/util/FormatText.h"
#include "scene/Scene.h"

#include <cstdarg>

namespace kv {

namespace {

// Where the virtual pointer starts, on the 1024 x 768 virtual screen.
constexpr Vector3 POINTER_START{100.0f, 100.0f, 0.0f};

void traceRig(const char* format, ...) __attribute__((format(printf, 1, 2)));

void traceRig(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const std::string text = formatWholeText(format, arguments);
    va_end(arguments);
    traceStandIn(text.c_str());
}

} // namespace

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
    traceRig("input: first-person offset %.3f %.3f %.3f", x, y, z);
}

void GameCore::setFirstPersonDistance(float distance)
{
    traceRig("input: first-person distance %.3f", distance);
}

void GameCore::placeFreeCameraRig(const PoseMatrix& pose, float scale, const CurrentTime&)
{
    traceRig("input: free rig at %.3f %.3f %.3f scale %.3f", pose.origin.x, pose.origin.y, pose.origin.z, scale);
}

void GameCore::resetCharacterCameraRig(const PoseMatrix& facing, const CurrentTime&)
{
    traceRig("input: character rig facing %.3f %.3f %.3f", facing.rotation.row[2].x, facing.rotation.row[2].y,
        facing.rotation.row[2].z);
}

Vector3 GameCore::pointerPosition() const
{
    return POINTER_START;
}

} // namespace kv
