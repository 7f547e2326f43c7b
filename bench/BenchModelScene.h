// The scene the model benchmarks push their models into when they need a
// camera: one at the origin looking down +z that sees and reaches
// everything.
#pragma once

#include "model/ModelCameraHost.h"
#include "model/NullModelSceneHost.h"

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


class CameraScene final : public NullModelSceneHost {
public:
    ModelCameraHost* cameraHost() override { return &camera; }

    SeeingCamera camera;
};

} // namespace kv::bench
