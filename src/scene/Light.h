// Stand-in until the scene subsystem brings its lights: a light of a scene
// as the object repository keeps it (kind 9), with its world pose, whether
// it is directional, and the parent link it follows; for the choice of the
// lights that reach a model, the light set it is bound to and the volume it
// reaches. It has no saved body: its place is the scene data's, given again
// when a saved game makes it.
#pragma once

#include "core/math/Vector3.h"
#include "core/object/GameObject.h"
#include "core/volume/Intersection.h"
#include "render/pass/shadow/ShadowWorld.h"

#include <memory>

namespace kv {

struct LightSet;

class Light final : public GameObject, public ShadowLight {
public:
    Light(std::string name, const PoseMatrix& pose, int32_t sceneLink, bool directional = false)
        : GameObject(std::move(name)), pose_(pose), sceneLink_(sceneLink), directional_(directional),
          instanceName_(GameObject::name())
    {
    }

    // The name the scene finds it by; the repository keeps the one it was
    // made with.
    const std::string& name() const override { return instanceName_; }
    // Takes `name` (at most 127 characters) unless `holder`, the light of
    // that name in its scene, is another one: "Light with name [%s] already
    // exist in this scene", false.
    bool rename(const std::string& name, const Light* holder);
    // The light data it was made of (at most 127 characters).
    std::string dataName;
    // Its size; a change marks a shown, enabled light dirty.
    Vector3 scale{1.0f, 1.0f, 1.0f};
    bool enabled = true;
    bool shown = true;
    bool dirty = false;
    void setWorldPose(const PoseMatrix& pose) { pose_ = pose; }
    // Leaves its scene's drawing and its data's registration.
    void pop() { pushed = false; }

    int32_t type() const override { return OBJECT_LIGHT; }
    int32_t sceneIndex() const override { return sceneLink_; }

    bool directional() const override { return directional_; }
    void lightWorldPose(PoseMatrix& out) const override { out = pose_; }
    void setPose(const PoseMatrix& pose) { pose_ = pose; }
    // Registered with its scene for drawing. The stand-in has no drawing
    // registration apart from its push, so this one bit stands for both.
    bool pushed = false;
    // The light set whose models it lights; none lights no model.
    const LightSet* lightSet = nullptr;
    // Where it reaches models; none reaches everywhere.
    std::unique_ptr<Intersection> volume;

private:
    PoseMatrix pose_;
    int32_t sceneLink_;
    bool directional_;
    std::string instanceName_;
};

} // namespace kv
