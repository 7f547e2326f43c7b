// What a camera's blender reaches, answered by the camera that owns it and
// the camera's host: the pose the camera's kind gives, the player-camera
// flag, the rigs, the scene's camera waypoints, the entities words name and
// the still picture of a picture blend.
#pragma once

#include "scene/CameraBlenderHost.h"

#include <random>

namespace kv {

class CameraCore;
class CameraHost;

class CameraBlenderLink final : public CameraBlenderHost {
public:
    explicit CameraBlenderLink(CameraCore& camera) : camera_(camera) {}

    void kindPose(PoseMatrix& pose, const CurrentTime& time) override;
    PoseMatrix cameraPose() const override;
    void setPlayerCamera(bool on, const CurrentTime& time) override;
    void resetCharacterRig(const CurrentTime& time) override;
    bool thirdPersonPose(PoseMatrix& pose, const CurrentTime& time) override;
    void handPoseToRigs(const PoseMatrix& pose, const CurrentTime& time) override;
    bool findCameraWaypoint(const std::string& name, PoseMatrix& pose) override;
    bool entityPose(const char* object, const char* bone, PoseMatrix& pose) override;
    void captureStillPicture() override;
    void createStillFrame(const std::string& name, const std::string& image) override;
    void setStillFrameColour(const std::string& name, float r, float g, float b, float a) override;
    void deleteStillFrame(const std::string& name) override;
    float randomUnit() override;

private:
    CameraHost* host() const;

    CameraCore& camera_;
    // The shakes only need to look random; a fixed seed keeps runs alike.
    std::minstd_rand random_;
};

} // namespace kv
