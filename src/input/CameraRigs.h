// The rigs that turn pointer movement into a look orientation: the character
// rig looks from the main character's eyes (first person) or from behind it
// (third person), its eye height following the controller's; the free rig is
// a place with a smoothed look, put on camera waypoints.
#pragma once

#include "core/math/PoseMatrix.h"
#include "core/math/QuadSmoother.h"

#include <cstdint>

namespace kv {

class CurrentTime;
class IniConfig;
class InputHost;

// The section "camera" keys of the third-person rig, read once at start.
struct ThirdPersonCameraSettings {
    float maxDistance = 3.0f;       // GTA_max_distance
    float minDistance = 0.425f;     // GTA_min_distance
    float collisionPeriod = 0.125f; // GTA_colision_period
    // The share of the new distance taken each frame.
    float weight() const;
};

const ThirdPersonCameraSettings& thirdPersonCameraSettings();
void readThirdPersonCameraSettings(IniConfig& settings);

class CharacterCameraRig {
public:
    static constexpr float EYE_BLEND_SECONDS = 0.2f;

    CharacterCameraRig();
    ~CharacterCameraRig() { smoother.release(); }
    CharacterCameraRig(const CharacterCameraRig&) = delete;
    CharacterCameraRig& operator=(const CharacterCameraRig&) = delete;

    void setHost(InputHost* host) { host_ = host; }

    // Advances the eye-height blend, then the smoother.
    void update(double time);
    // Restarts the smoother's times; with a scene, the eye height jumps to the
    // controller's (or 0 without one).
    void reset(const CurrentTime& time);
    // Reset, then looking the way the pose looks.
    void setFromPose(const PoseMatrix& pose, const CurrentTime& time);
    // From the eyes, pulled back by the distance when it is not 0.
    void computePose(PoseMatrix& out, const CurrentTime& time);
    // From behind the main character, at a smoothed distance that never goes
    // below the minimum; without a resolvable main character, or with the
    // camera on the character, the eye pose stays.
    void computeThirdPersonPose(PoseMatrix& out, const CurrentTime& time);
    void turn(float dx, float dy, const CurrentTime& time);

    Vector3 offset;
    float distance = 0.0f;
    QuadSmoother smoother;
    float eyeHeight = 0.0f;
    float eyeFrom = 0.0f;
    float eyeTo = 0.0f;
    float eyeStart = 0.0f; // 0: no blend running
    float eyeDuration = EYE_BLEND_SECONDS;

private:
    // Steps 1-3 of both poses; false when the main character does not resolve.
    bool eyePose(PoseMatrix& out, double time);

    InputHost* host_ = nullptr;
};

class FreeCameraRig {
public:
    FreeCameraRig();
    ~FreeCameraRig() { smoother.release(); }
    FreeCameraRig(const FreeCameraRig&) = delete;
    FreeCameraRig& operator=(const FreeCameraRig&) = delete;

    // At the pose's origin, looking the way its z axis points (a camera
    // waypoint's form), with its y axis up.
    void setFromPose(const PoseMatrix& pose, const CurrentTime& time);
    // At a camera's origin, looking the way the camera looks (along minus its
    // z axis): where a scripted camera hands over, the fixed camera goes on.
    void setFromCameraPose(const PoseMatrix& camera, const CurrentTime& time);
    void computePose(PoseMatrix& out, const CurrentTime& time);
    void turn(float dx, float dy, const CurrentTime& time);

    float scale = 0.0f;
    Vector3 position;
    QuadSmoother smoother;
};

} // namespace kv
