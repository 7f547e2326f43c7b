// The input side's camera sources as a scene's cameras reach them: the
// pointer-driven observer control and the three rigs around the main
// character. The application implements it over its input core; scene code
// never sees the input core itself.
#pragma once

namespace kv {

class CurrentTime;
struct PoseMatrix;

class CameraPoseSources {
public:
    // Each replaces `pose` by the source's pose at `time`; false, with `pose`
    // untouched, when the source has none to give.
    virtual bool pointerControlPose(PoseMatrix& pose, const CurrentTime& time) = 0;
    virtual bool characterRigPose(PoseMatrix& pose, const CurrentTime& time) = 0;
    virtual bool freeRigPose(PoseMatrix& pose, const CurrentTime& time) = 0;
    virtual bool thirdPersonRigPose(PoseMatrix& pose, const CurrentTime& time) = 0;
    // Restarts the character rig looking the way `pose` looks.
    virtual void resetCharacterRig(const PoseMatrix& pose, const CurrentTime& time) = 0;
    // The pointer control and the three rigs continue from `pose` (a
    // scripted camera hands its placement over).
    virtual void handPoseToRigs(const PoseMatrix& pose, const CurrentTime& time) = 0;

protected:
    ~CameraPoseSources() = default;
};

} // namespace kv
