// The scene's current camera and the game's pointer as the action items of
// its models see them.
#pragma once

#include "model/ModelCameraHost.h"

namespace kv {

class CameraCore;
class Scene;

class SceneModelCameraHost final : public ModelCameraHost {
public:
    explicit SceneModelCameraHost(Scene& scene) : scene_(scene) {}
    SceneModelCameraHost(const SceneModelCameraHost&) = delete;
    SceneModelCameraHost& operator=(const SceneModelCameraHost&) = delete;

    bool hasCamera() const override;
    Vector3 cameraPosition() const override;
    Vector3 cameraViewAxis() const override;
    Vector3 projectToScreen(const Vector3& point) const override;
    float cameraActionRange() const override;
    bool cursorDriven() const override;
    bool testModelSpot(int32_t item, const Model& model, const Vector3& point) override;
    void updateNearBoxSized(float range) override;
    void updateNearBox() override;
    // The scene has no physics: nothing stops the ray.
    float castRay(const Vector3& from, const Vector3& to, uint32_t mask) const override;
    void pointerPosition(float& x, float& y) const override;
    // The camera's view volume, and its far clip plane measured from the
    // camera to the nearest point of the box's bounding sphere.
    bool boxInView(const IntersectionOBBox& box) const override;
    bool boxWithinRange(const IntersectionOBBox& box) const override;

private:
    CameraCore* camera() const;

    Scene& scene_;
};

} // namespace kv
