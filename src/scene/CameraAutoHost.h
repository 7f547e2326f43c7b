// What the automatic camera reads of the game and the scene around it: the
// camera mask the scripts set, the scene's waypoint set (its volumes are the
// camera areas, its camera waypoints the placements), the main character,
// the point under the pointer, the distance free of obstacles along a ray,
// and the script queue its signals go to. The scene implements it; tests
// give their own.
#pragma once

#include "core/math/PoseMatrix.h"
#include "core/math/Vector3.h"

#include <string>

namespace kv {

class WaypointDataInstance;

// The main character as the automatic camera follows it: its model's pose
// (origin at its feet, first axis the way it faces) and the height of its
// eyes above that origin.
struct CameraAutoCharacter {
    PoseMatrix pose;
    float eyeHeight = 0.0f;
};

class CameraAutoHost {
public:
    // The mask text of the camera areas ("auto" while the game starts).
    virtual std::string cameraMask() const = 0;
    // The current scene's waypoint set; null when it has none.
    virtual const WaypointDataInstance* cameraWaypoints() = 0;
    // False without a main character.
    virtual bool mainCharacter(CameraAutoCharacter& out) = 0;
    // The scene point under the pointer; false when the pick finds nothing.
    virtual bool pickUnderPointer(Vector3& point) = 0;
    // How far a ray of `length` from `from` along the unit `direction` runs
    // before it meets something; the whole length when nothing is in the way.
    virtual float freeDistance(const Vector3& from, const Vector3& direction, float length) = 0;
    // Queues a call of the global script function `function` (no arguments)
    // under the event name `eventName`.
    virtual void postSignal(const char* eventName, const char* function) = 0;

protected:
    ~CameraAutoHost() = default;
};

} // namespace kv
