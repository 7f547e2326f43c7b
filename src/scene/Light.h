// Stand-in until the scene subsystem brings its lights: a light of a scene
// as the object repository keeps it (kind 9), with its world pose, whether
// it is directional, and the parent link it follows. It has no saved body:
// its place is the scene data's, given again when a saved game makes it.
#pragma once

#include "core/object/GameObject.h"
#include "render/pass/shadow/ShadowWorld.h"

namespace kv {

class Light final : public GameObject, public ShadowLight {
public:
    Light(std::string name, const PoseMatrix& pose, int32_t sceneLink, bool directional = false)
        : GameObject(std::move(name)), pose_(pose), sceneLink_(sceneLink), directional_(directional)
    {
    }

    int32_t type() const override { return OBJECT_LIGHT; }
    int32_t sceneIndex() const override { return sceneLink_; }

    bool directional() const override { return directional_; }
    void lightWorldPose(PoseMatrix& out) const override { out = pose_; }
    void setPose(const PoseMatrix& pose) { pose_ = pose; }
    // Registered with its scene for drawing.
    bool pushed = false;

private:
    PoseMatrix pose_;
    int32_t sceneLink_;
    bool directional_;
};

} // namespace kv
