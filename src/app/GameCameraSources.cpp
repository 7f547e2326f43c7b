/*
 * Answers the scene cameras' requests for poses by passing each to the matching control or rig of
 * the input core. It keeps no pose of its own, and its pose getters always report success.
 */
#include "app/GameCameraSources.h"

#include "input/InputCore.h"

namespace kv {

bool GameCameraSources::pointerControlPose(PoseMatrix& pose, const CurrentTime& time)
{
    input_.cameraControl().computePose(pose, time);
    return true;
}

bool GameCameraSources::characterRigPose(PoseMatrix& pose, const CurrentTime& time)
{
    input_.characterRig().computePose(pose, time);
    return true;
}

bool GameCameraSources::freeRigPose(PoseMatrix& pose, const CurrentTime& time)
{
    input_.freeRig().computePose(pose, time);
    return true;
}

bool GameCameraSources::thirdPersonRigPose(PoseMatrix& pose, const CurrentTime& time)
{
    input_.thirdPersonRig().computeThirdPersonPose(pose, time);
    return true;
}

void GameCameraSources::resetCharacterRig(const PoseMatrix& pose, const CurrentTime& time)
{
    input_.characterRig().setFromPose(pose, time);
}

// Puts the pointer control and all three rigs at one pose, so whichever is asked next starts from
// there. The free rig has its own setter for a camera's pose.
void GameCameraSources::handPoseToRigs(const PoseMatrix& pose, const CurrentTime& time)
{
    input_.cameraControl().placeAt(pose);
    input_.characterRig().setFromPose(pose, time);
    input_.thirdPersonRig().setFromPose(pose, time);
    input_.freeRig().setFromCameraPose(pose, time);
}

} // namespace kv
