// What the automatic camera of a scene's camera follows: the game's camera
// mask and script queue (from the scene's host), the scene's waypoint set
// and its main character. The scene has no pick under the pointer and no
// physics to stop a ray: the pick finds nothing and every ray runs free.
#pragma once

#include "scene/CameraAutoHost.h"

namespace kv {

class Scene;
class SceneHost;

class SceneAutoCameraHost final : public CameraAutoHost {
public:
    // The eye height of a character without a head bone.
    static constexpr float DEFAULT_EYE_HEIGHT = 1.7f;

    SceneAutoCameraHost(Scene& scene, SceneHost* host) : scene_(scene), host_(host) {}

    std::string cameraMask() const override;
    const WaypointDataInstance* cameraWaypoints() override;
    bool mainCharacter(CameraAutoCharacter& out) override;
    bool pickUnderPointer(Vector3&) override { return false; }
    float freeDistance(const Vector3&, const Vector3&, float length) override { return length; }
    void postSignal(const char* eventName, const char* function) override;

private:
    Scene& scene_;
    SceneHost* host_;
};

} // namespace kv
