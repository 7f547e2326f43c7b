// Stand-in until sprites are built: a scene's sprite (a 2D screen placed in
// the scene), in or out of the 2D layer and shown or hidden.
#pragma once

#include "core/math/PoseMatrix.h"
#include "core/object/GameObject.h"

namespace kv {

class Sprite final : public GameObject {
public:
    Sprite(std::string name, int32_t sceneLink) : GameObject(std::move(name)), sceneLink_(sceneLink) {}

    int32_t type() const override { return OBJECT_SPRITE; }
    int32_t sceneIndex() const override { return sceneLink_; }

    // Logs "%s sprite %s" ("Show" or "Hide", the name).
    bool setVisible(bool visible);
    bool visible() const { return visible_; }
    // In the 2D layer.
    bool pushed = false;
    // Where the scene places it, and the inverse of that placement.
    PoseMatrix pose;
    PoseMatrix poseInverse;
    void setPose(const PoseMatrix& placement)
    {
        pose = placement;
        poseInverse = placement.inverse();
    }

private:
    int32_t sceneLink_;
    bool visible_ = true;
};

} // namespace kv
