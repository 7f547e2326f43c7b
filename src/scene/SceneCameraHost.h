// What a scene's cameras reach through their scene: the game's camera mode,
// display mode, settings and world events (from the scene's host, with a
// neutral answer without one) and the action items of the scene's models.
#pragma once

#include "scene/CameraHost.h"

namespace kv {

class Scene;
class SceneHost;

class SceneCameraHost final : public CameraHost {
public:
    SceneCameraHost(const Scene& scene, SceneHost* host) : scene_(scene), host_(host) {}

    int32_t worldCameraMode() const override;
    const VideoSettings& videoSettings() const override;
    const IniConfig& gameSettings() const override;
    // The sources stay with the game's own placing of the camera for now.
    bool cameraSourcePose(int32_t, PoseMatrix&, const CurrentTime&) override { return false; }
    void resetCharacterRig(const PoseMatrix&, const CurrentTime&) override {}
    void pointerPosition(float& x, float& y) const override;
    int32_t testActionAtCursor() override;
    bool actionItemPoint(uint32_t link, int32_t item, Vector3& point) const override;
    void raiseWorldEvent(int32_t event) override;
    void logScriptPosition() override {}

private:
    const Scene& scene_;
    SceneHost* host_;
};

} // namespace kv
