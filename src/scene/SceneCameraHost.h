// What a scene's cameras reach through their scene: the game's camera mode,
// display mode, settings and world events (from the scene's host, with a
// neutral answer without one), the sources that place them (the host's
// pointer control and rigs, the scene's own screen sprite), the action
// items of the scene's models, and what the depth-of-field focus follows
// (the scene's look target or its main character's head) and where it goes
// (the game's view values the sky writes).
#pragma once

#include "scene/CameraHost.h"
#include "scene/SceneAutoCameraHost.h"

namespace kv {

class Scene;
class SceneHost;

class SceneCameraHost final : public CameraHost {
public:
    SceneCameraHost(Scene& scene, SceneHost* host) : scene_(scene), host_(host), autoHost_(scene, host) {}

    int32_t worldCameraMode() const override;
    const VideoSettings& videoSettings() const override;
    const IniConfig& gameSettings() const override;
    // CK_SCREEN takes the pose of the sprite named like the scene's screen
    // actions; the other kinds ask the host's sources.
    bool cameraSourcePose(int32_t kind, PoseMatrix& pose, const CurrentTime& time) override;
    void resetCharacterRig(const PoseMatrix& pose, const CurrentTime& time) override;
    void pointerPosition(float& x, float& y) const override;
    int32_t testActionAtCursor() override;
    bool actionItemPoint(uint32_t link, int32_t item, Vector3& point) const override;
    void raiseWorldEvent(int32_t event) override;
    void logScriptPosition() override {}
    CameraAutoHost* autoCameraHost() override { return &autoHost_; }
    ScenePVS* visibilityRegistry() override;
    void setPlayerCamera(bool on, const CurrentTime& time) override;
    void handPoseToRigs(const PoseMatrix& pose, const CurrentTime& time) override;
    // The scene's waypoint set, quietly: the blender reports a missing one.
    bool findCameraWaypoint(const std::string& name, PoseMatrix& pose) override;
    bool entityPose(const char* object, const char* bone, PoseMatrix& pose) override;
    StillPictureHost* stillPictures() override;
    float* viewValues() override;
    FocusSubject focusSubject() override;
    void applyModelScales() override;

private:
    Scene& scene_;
    SceneHost* host_;
    SceneAutoCameraHost autoHost_;
};

} // namespace kv
