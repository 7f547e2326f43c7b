// What a scene's camera asks of the game around it: the game camera mode,
// the display mode its projection follows, the settings its field of view
// comes from, the poses of the sources that place it (the pointer control,
// the input rigs, the current screen's sprite), the pointer and the screen
// action under it, the action items it picks among and the world events it
// raises. The application implements it; the camera reaches nothing else.
#pragma once

#include "core/math/PoseMatrix.h"
#include "core/math/Vector3.h"
#include "render/device/VideoSettings.h"
#include "scene/CameraBlenderFocus.h"

#include <cstdint>
#include <string>

namespace kv {

class CameraAutoHost;
class CurrentTime;
class IniConfig;
class ScenePVS;
class StillPictureHost;

class CameraHost {
public:
    // The game camera mode, Player (12) while the player camera is on.
    virtual int32_t worldCameraMode() const = 0;
    // The display mode in force.
    virtual const VideoSettings& videoSettings() const = 0;
    virtual const IniConfig& gameSettings() const = 0;
    // Replaces `pose` by the pose the source of camera kind `kind` gives
    // (CK_POINTER, CK_CHARACTER, CK_FREE, CK_SCREEN, CK_THIRD_PERSON); false,
    // with `pose` untouched, when the source has none.
    virtual bool cameraSourcePose(int32_t kind, PoseMatrix& pose, const CurrentTime& time) = 0;
    // Puts the character rig behind the main character (or at `pose` without
    // one), turned as it is.
    virtual void resetCharacterRig(const PoseMatrix& pose, const CurrentTime& time) = 0;
    // The pointer on the 1024 x 768 virtual screen.
    virtual void pointerPosition(float& x, float& y) const = 0;
    // The screen action under the pointer; -1 for none.
    virtual int32_t testActionAtCursor() = 0;
    // The world point of action item `item` of the model of link `link`;
    // false when there is no such model or item.
    virtual bool actionItemPoint(uint32_t link, int32_t item, Vector3& point) const = 0;
    // Raises a world event slot (WORLD_EVENT_ACTION_*) on the script world.
    virtual void raiseWorldEvent(int32_t event) = 0;
    // Logs where the running script stands, before a script's error.
    virtual void logScriptPosition() = 0;
    // What the automatic camera follows; none: it places nothing.
    virtual CameraAutoHost* autoCameraHost() { return nullptr; }
    // The scene's visibility registry the camera walks; none by default.
    virtual ScenePVS* visibilityRegistry() { return nullptr; }

    // What the camera's blender reaches while scripts place the camera.
    // Sets or clears the game's player-camera flag (the game camera mode
    // then answers Player) and applies the camera mode again, no rig reset.
    virtual void setPlayerCamera(bool /*on*/, const CurrentTime& /*time*/) {}
    // The pointer control and the three rigs continue from `pose`.
    virtual void handPoseToRigs(const PoseMatrix& /*pose*/, const CurrentTime& /*time*/) {}
    // The scene's camera waypoint of that name; false when there is none.
    virtual bool findCameraWaypoint(const std::string& /*name*/, PoseMatrix& /*pose*/) { return false; }
    // The pose of an entity a camera word names ("%camera%", a dialog alias,
    // an object or a waypoint), at `bone` unless it is empty; false when
    // either is unknown.
    virtual bool entityPose(const char* /*object*/, const char* /*bone*/, PoseMatrix& /*pose*/) { return false; }
    // The still picture of a picture blend; none: the cut shows no picture.
    virtual StillPictureHost* stillPictures() { return nullptr; }

    // The game's view values (DOF_SLOTS and more) whose near, focus and far
    // the camera fills from the sky's depth values; none: no focus is
    // tracked.
    virtual float* viewValues() { return nullptr; }
    // What the focus looks at this frame.
    virtual FocusSubject focusSubject() { return {}; }
    // The camera restarts: its scene applies the model scales of the camera
    // mode again.
    virtual void applyModelScales() {}

protected:
    ~CameraHost() = default;
};

} // namespace kv
