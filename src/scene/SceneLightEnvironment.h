// What the scene tells its lights: its sky's time of day, the light sets of
// its library, the light set of the model a light follows, and where its
// current camera stands.
#pragma once

#include "scene/Light.h"

namespace kv {

class Scene;

class SceneLightEnvironment final : public LightEnvironment {
public:
    explicit SceneLightEnvironment(Scene& scene) : scene_(scene) {}

    int32_t lightTimeOfDay() const override;
    const LightSet* requestLightSet(const std::string& name) override;
    bool parentModelLightSet(const Light& light, std::string& out) override;
    bool hollywoodCamera(Vector3& out) const override;
    bool allocateLightData(KvLight& data) override;
    void lightShownAgain(const Light& light) override;

private:
    Scene& scene_;
};

} // namespace kv
