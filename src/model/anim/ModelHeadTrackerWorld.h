// The world a model's head tracker looks about in, answered by the model's
// scene: the dialog's choice, the main character, the nearest other model,
// their head bones and how the game's camera sees a crouching one. A model
// without a scene sees nobody.
#pragma once

#include "model/anim/HeadTracker.h"

namespace kv {

class Model;
class ModelSceneHost;

class ModelHeadTrackerWorld final : public HeadTrackerWorld {
public:
    // The game camera modes that look low at a crouching target: the game's
    // own camera and the one that follows behind the character.
    static constexpr int32_t CAMERA_MODE_GAME = 1;
    static constexpr int32_t CAMERA_MODE_FOLLOW = 11;
    static constexpr const char* HEAD_BONE = "bip01 head";

    ModelHeadTrackerWorld(const Model& model, ModelSceneHost* scene, double worldDelta)
        : model_(model), scene_(scene), worldDelta_(worldDelta)
    {
    }

    bool dialogActive() const override;
    bool dialogLookTarget(Vector3& out) override;
    bool mainCharacter(LookCandidate& out) override;
    bool nearestModel(LookCandidate& out) override;
    bool lowersCrouchingTargets() const override;
    bool controllerEyeTarget(Vector3& out) override;
    double worldDelta() const override { return worldDelta_; }

private:
    // Another model as a look candidate; false for none or this model.
    bool candidate(const Model* other, LookCandidate& out) const;

    const Model& model_;
    ModelSceneHost* scene_;
    double worldDelta_;
};

} // namespace kv
