// The scenes the model benchmarks push their models into: one that makes,
// lights, shadows and sorts nothing, and one with a camera at the origin
// looking down +z that sees and reaches everything.
#pragma once

#include "model/ModelCameraHost.h"
#include "model/ModelSceneHost.h"

#include <string>
#include <vector>

namespace kv::bench {

class SeeingCamera final : public ModelCameraHost {
public:
    bool hasCamera() const override { return true; }
    Vector3 cameraPosition() const override { return {}; }
    Vector3 cameraViewAxis() const override { return {0.0f, 0.0f, 1.0f}; }
    Vector3 projectToScreen(const Vector3& p) const override { return p; }
    float cameraActionRange() const override { return 1.8f; }
    bool cursorDriven() const override { return false; }
    bool testModelSpot(int32_t, const Model&, const Vector3&) override { return false; }
    void updateNearBoxSized(float) override {}
    void updateNearBox() override {}
    float castRay(const Vector3& from, const Vector3& to, uint32_t) const override { return length(to - from); }
    void pointerPosition(float& x, float& y) const override
    {
        x = 0.0f;
        y = 0.0f;
    }
};

class NullModelScene : public ModelSceneHost {
public:
    GameObjectLink findParticle(const std::string&) override { return 0; }
    GameObjectLink createParticle(const std::string&, const std::string&, const Vector3&, const PoseMatrix&) override
    {
        return 0;
    }
    bool deleteParticle(GameObjectLink) override { return false; }
    bool particlePaused(GameObjectLink) override { return false; }
    void pauseParticle(GameObjectLink) override {}
    std::string particleEffect(GameObjectLink) override { return {}; }
    GameObjectLink addLight(const std::string&, const std::string&, const ModelLight&, const PoseMatrix&) override
    {
        return 0;
    }
    bool deleteLight(GameObjectLink) override { return false; }
    bool setLightEnabled(GameObjectLink, bool) override { return false; }
    bool setLightLightSet(GameObjectLink, const LightSet*) override { return false; }
    bool linkChild(GameObjectLink, const GameObject&, const PoseMatrix&, const std::string&) override { return false; }
    int32_t timeOfDay() const override { return 1; }
    const LightSet* requestLightSet(const std::string&) override { return nullptr; }
    const LightSet* areaLightSet(const Vector3&, float, int32_t) override { return nullptr; }
    bool collectLights(const IntersectionOBBox&, const LightSet*, std::vector<GameObjectLink>& out) override
    {
        out.clear();
        return false;
    }
    bool isShadowLight(GameObjectLink) const override { return false; }
    bool cameraPosition(Vector3& out) const override
    {
        out = {};
        return true;
    }
    void addShadowCaster(GameObjectLink) override {}
    void removeShadowCaster(GameObjectLink) override {}
    void addShadowReceiver(GameObjectLink) override {}
    void removeShadowReceiver(GameObjectLink) override {}
    bool registerVisibility(VisibilityClient&) override { return false; }
    void updateVisibility(VisibilityClient&) override {}
    void unregisterVisibility(VisibilityClient&) override {}
    int32_t visibilityEntry(const VisibilityClient&, int32_t) const override { return -1; }
};

class CameraScene final : public NullModelScene {
public:
    ModelCameraHost* cameraHost() override { return &camera; }

    SeeingCamera camera;
};

} // namespace kv::bench
