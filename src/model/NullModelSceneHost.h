// A scene that answers a model as a scene without anything would: it makes,
// lights, shadows, registers and finds nothing, and its camera stands at the
// origin. Benchmarks and fuzz targets derive their scenes from it and
// override what they need.
#pragma once

#include "model/ModelSceneHost.h"

#include <string>
#include <vector>

namespace kv {

// Holds no state, so a derived scene can override a single answer. Calls that belong together,
// such as registering and unregistering, are best overridden together, since the ones left here do
// nothing.
class NullModelSceneHost : public ModelSceneHost {
public:
    // A zero link stands for no object; live objects never have it.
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
    // The list is emptied even though the answer is false, so a caller that reuses its vector does
    // not keep lights from an earlier call.
    bool collectLights(const IntersectionOBBox&, const LightSet*, std::vector<GameObjectLink>& out) override
    {
        out.clear();
        return false;
    }
    // With this answer Model::collectElementLinks adds no lights for a model with real elements,
    // whatever their light sets hold.
    bool isShadowLight(GameObjectLink) const override { return false; }
    // Unlike the lookups, this succeeds: callers get a usable position at zero and take their
    // normal camera path.
    bool cameraPosition(Vector3& out) const override
    {
        out = {};
        return true;
    }
    void addShadowCaster(GameObjectLink) override {}
    void removeShadowCaster(GameObjectLink) override {}
    void addShadowReceiver(GameObjectLink) override {}
    void removeShadowReceiver(GameObjectLink) override {}
    // The client's index is left untouched, so a model keeps the -1 it set just before, and its
    // later update and unregister calls return without reaching the scene.
    bool registerVisibility(VisibilityClient&) override { return false; }
    void updateVisibility(VisibilityClient&) override {}
    void unregisterVisibility(VisibilityClient&) override {}
    int32_t visibilityEntry(const VisibilityClient&, int32_t) const override { return -1; }
};

} // namespace kv
