// What a camera's blender asks of the camera and the game around it: the
// pose the camera's kind gives, the player-camera flag, the input rigs it
// reads and hands poses to, the waypoints and entities its words name, the
// still frame of a picture blend, and a random number for the shakes.
#pragma once

#include "core/math/PoseMatrix.h"
#include "scene/CameraEntityPoses.h"

#include <string>

namespace kv {

class CurrentTime;

// The entities its words name ("%camera%", a dialog alias, an object or a
// waypoint) come through CameraEntityPoses.
class CameraBlenderHost : public CameraEntityPoses {
public:
    // The pose the camera's kind would give now, with no clock advancing;
    // `pose` untouched when the kind gives none.
    virtual void kindPose(PoseMatrix& pose, const CurrentTime& time) = 0;
    // The camera's current placement.
    virtual PoseMatrix cameraPose() const = 0;
    // Sets or clears the game's player-camera flag and applies the game
    // camera mode again (no rig reset).
    virtual void setPlayerCamera(bool on, const CurrentTime& time) = 0;
    // The character rig behind the main character again.
    virtual void resetCharacterRig(const CurrentTime& time) = 0;
    // The third-person rig's pose; false, `pose` untouched, without one.
    virtual bool thirdPersonPose(PoseMatrix& pose, const CurrentTime& time) = 0;
    // The pointer control and the three rigs continue from `pose`.
    virtual void handPoseToRigs(const PoseMatrix& pose, const CurrentTime& time) = 0;
    // The current scene's camera waypoint of that name (reported when
    // missing); false when there is none.
    virtual bool findCameraWaypoint(const std::string& name, PoseMatrix& pose) = 0;
    // The last shown frame copied into the picture a picture blend fades.
    virtual void captureStillPicture() = 0;
    // A full-screen still frame of that name showing `image`.
    virtual void createStillFrame(const std::string& name, const std::string& image) = 0;
    virtual void setStillFrameColour(const std::string& name, float r, float g, float b, float a) = 0;
    virtual void deleteStillFrame(const std::string& name) = 0;
    // Uniform in [0, 1].
    virtual float randomUnit() = 0;

protected:
    ~CameraBlenderHost() override = default;
};

} // namespace kv
