/*
 * Picks the pointer route that applies to the walking buttons from the camera mode and camera
 * kind, and separately derives a level heading from the first-person rig.
 */
#include "character/DirectControlRoute.h"

#include "character/CharacterHost.h"
#include "core/math/PoseMatrix.h"
#include "input/CameraModeRouting.h"

namespace kv {

namespace {

// The camera kind that takes its route from the camera mode.
constexpr int32_t ROUTE_CAMERA_KIND_BY_MODE = 11;

} // namespace

int32_t directControlRoute(const CharacterHost& host)
{
    const int32_t mode = host.effectiveCameraMode();
    // The mode decides first: any nonzero input class rules out direct steering whatever the
    // camera kind.
    if (inputClassByCameraMode(mode) != 0)
        return -1;
    const int32_t kind = host.currentCameraKind();
    return kind == ROUTE_CAMERA_KIND_BY_MODE ? pointerRouteByCameraMode(mode) : kind;
}

bool firstPersonRigHeading(const CharacterHost& host, Vector3& heading)
{
    PoseMatrix rig;
    if (!host.rigPose(CharacterHost::RIG_FIRST_PERSON, rig))
        return false;
    const Vector3 view = -rig.rotation.row[2];
    const Vector3 flat {view.x, 0.0f, view.z};
    const float reach = length(flat);
    // Written as a negation so that a NaN length is refused too.
    if (!(reach > 0.0f))
        return false;
    heading = flat * (1.0f / reach);
    return true;
}

} // namespace kv
