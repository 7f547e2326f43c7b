// The input core's pointer control and camera rigs as the scenes' cameras
// ask for their poses.
#pragma once

#include "scene/CameraPoseSources.h"

namespace kv {

class InputCore;

class GameCameraSources final : public CameraPoseSources {
public:
    explicit GameCameraSources(InputCore& input) : input_(input) {}

    bool pointerControlPose(PoseMatrix& pose, const CurrentTime& time) override;
    bool characterRigPose(PoseMatrix& pose, const CurrentTime& time) override;
    bool freeRigPose(PoseMatrix& pose, const CurrentTime& time) override;
    bool thirdPersonRigPose(PoseMatrix& pose, const CurrentTime& time) override;
    void resetCharacterRig(const PoseMatrix& pose, const CurrentTime& time) override;
    void handPoseToRigs(const PoseMatrix& pose, const CurrentTime& time) override;

private:
    InputCore& input_;
};

} // namespace kv
