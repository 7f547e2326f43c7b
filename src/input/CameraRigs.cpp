/*
 * Computes camera poses for a rig tied to the main character and for a free one. Turns go into a
 * smoother, and the pose methods advance it to the game time and read its output. The character
 * rig also blends the eye height and keeps a follow distance between calls, so the results depend
 * on earlier calls as well as on the time.
 */
#include "input/CameraRigs.h"

#include "core/log/Logger.h"
#include "core/math/LookOrientation.h"
#include "core/math/Rotation.h"
#include "core/settings/SettingsAccess.h"
#include "core/time/CurrentTime.h"
#include "input/InputHost.h"
#include "input/InputModelController.h"

#include <cmath>
#include <numbers>

namespace kv {
namespace {

constexpr const char* CAMERA_SECTION = "camera";
// Below this the camera sits on the character and has no direction to it.
constexpr float SAME_PLACE = 1e-6f;

ThirdPersonCameraSettings& settings()
{
    static ThirdPersonCameraSettings values;
    return values;
}

void turnRig(QuadSmoother& smoother, float dx, float dy, double time)
{
    // The first stage is passed on below, so a smoother without stages cannot be turned.
    if (smoother.stages.empty())
        return;
    turnLookOrientation(smoother.matrix, smoother.stages[0], dx, dy, time);
}

} // namespace

// Maps the period to a share from 0 to 1 along a cosine: 0 gives 0, 0.5 gives 0.5 and 1 gives 1.
// Above 1 it falls again.
float ThirdPersonCameraSettings::weight() const
{
    return static_cast<float>((1.0 - std::cos(std::numbers::pi * collisionPeriod)) * 0.5);
}

const ThirdPersonCameraSettings& thirdPersonCameraSettings()
{
    return settings();
}

void readThirdPersonCameraSettings(IniConfig& config)
{
    // The fallbacks come from a fresh object, not from the values in use, so reading again does
    // not carry over old settings.
    const ThirdPersonCameraSettings defaults;
    ThirdPersonCameraSettings& values = settings();
    values.maxDistance = readFloatSetting(config, CAMERA_SECTION, "GTA_max_distance", defaults.maxDistance);
    values.minDistance = readFloatSetting(config, CAMERA_SECTION, "GTA_min_distance", defaults.minDistance);
    values.collisionPeriod =
        readFloatSetting(config, CAMERA_SECTION, "GTA_colision_period", defaults.collisionPeriod);
}

CharacterCameraRig::CharacterCameraRig()
{
    // The count given to init has to match the length of this array.
    static constexpr float TAUS[] = {0.2f, 0.3f, 0.4f};
    smoother.init(3, TAUS);
    smoother.matrix = Matrix3::identity();
}

void CharacterCameraRig::update(double time)
{
    // An eyeStart of 0 means that no blend is running. Going from 1.8 to 1.0, a quarter of the way
    // through gives 0.75 × 1.8 + 0.25 × 1.0 = 1.6.
    if (eyeStart != 0.0f) {
        const double u = (time - eyeStart) / eyeDuration;
        if (u < 1.0) {
            eyeHeight = static_cast<float>((1.0 - u) * eyeFrom + u * eyeTo);
        } else {
            eyeHeight = eyeTo;
            eyeStart = 0.0f;
        }
    }
    smoother.update(time);
}

void CharacterCameraRig::reset(const CurrentTime&)
{
    smoother.restartTimes();
    // Without a scene the smoother's times restart but the eye height stays as it was.
    if (!host_ || !host_->hasScene())
        return;
    if (InputModelController* controller = host_->mainController()) {
        eyeHeight = eyeFrom = eyeTo = controller->eyeHeight(false);
        eyeStart = 0.0f;
    } else {
        eyeHeight = eyeFrom = eyeTo = eyeStart = 0.0f;
    }
}

void CharacterCameraRig::setFromPose(const PoseMatrix& pose, const CurrentTime& time)
{
    // Only the rotation of the pose is used. The final update brings the smoother's output and the
    // eye height to the same time.
    reset(time);
    smoother.reset(quaternionFromMatrix(pose.rotation), time.game.time);
    update(time.game.time);
}

// Fills out before any check, so a caller gets the smoothed view at offset plus eye height even
// when the result is false. True means that a main character was resolved, though it may have no
// controller.
bool CharacterCameraRig::eyePose(PoseMatrix& out, double time)
{
    update(time);
    out.rotation = quaternionToMatrix3(smoother.output);
    out.origin = offset + Vector3{0.0f, eyeHeight, 0.0f};
    if (!host_)
        return false;
    Vector3 facing;
    switch (host_->mainCharacter(facing)) {
    case MainCharacterLink::NONE: return false;
    case MainCharacterLink::DEAD: logger().error("Can't get main controller: Set main character first"); return false;
    case MainCharacterLink::RESOLVED: break;
    }
    if (InputModelController* controller = host_->mainController()) {
        const float height = controller->eyeHeight(false);
        if (height != eyeTo) {
            eyeTo = height;
            // Starting from the current height, not the old goal, avoids a jump when the goal
            // changes during a blend.
            eyeFrom = eyeHeight;
            eyeStart = static_cast<float>(time);
        }
        controller->cameraPose(out);
    }
    return true;
}

void CharacterCameraRig::computePose(PoseMatrix& out, const CurrentTime& time)
{
    (void)eyePose(out, time.game.time);
    // Distance is the value computeThirdPersonPose last stored; this method only applies it, along
    // the third axis.
    if (distance != 0.0f)
        out.origin += out.rotation.row[2] * distance;
}

void CharacterCameraRig::computeThirdPersonPose(PoseMatrix& out, const CurrentTime& time)
{
    if (!eyePose(out, time.game.time))
        return;
    Vector3 target;
    if (host_->mainCharacter(target) != MainCharacterLink::RESOLVED)
        return;
    const ThirdPersonCameraSettings& values = thirdPersonCameraSettings();
    // The ideal camera place, maxDistance behind the eye. The camera is then put on the line from
    // the character's point through this place.
    const Vector3 behind = out.origin + out.rotation.row[2] * values.maxDistance;
    Vector3 direction = behind - target;
    const float gap = length(direction);
    // Too short a gap cannot be normalised; out keeps the eye pose and distance stays unchanged.
    if (gap < SAME_PLACE)
        return;
    direction = direction * (1.0f / gap);
    const float wanted = std::max(gap, values.minDistance);
    const float w = values.weight();
    // Moves a share w of the way on each call, whatever time has passed. With w 0.25, a distance
    // of 2 and a wanted 4, the result is 1.5 + 1 = 2.5.
    distance = (1.0f - w) * distance + w * wanted;
    out.origin = target + direction * distance;
}

void CharacterCameraRig::turn(float dx, float dy, const CurrentTime& time)
{
    turnRig(smoother, dx, dy, time.game.time);
}

FreeCameraRig::FreeCameraRig()
{
    static constexpr float TAUS[] = {0.1f, 0.2f, 0.3f, 0.4f};
    smoother.init(4, TAUS);
    smoother.matrix = Matrix3::identity();
}

void FreeCameraRig::setFromPose(const PoseMatrix& pose, const CurrentTime& time)
{
    position = pose.origin;
    // The pose's third axis is the way the camera is to look.
    smoother.reset(quaternionFromMatrix(cameraAxesFacing(pose.rotation)), time.game.time);
    smoother.update(time.game.time);
}

void FreeCameraRig::setFromCameraPose(const PoseMatrix& camera, const CurrentTime& time)
{
    PoseMatrix facing = camera;
    // A camera's third axis points away from what it looks at, while setFromPose expects the
    // viewing direction, so the axis is reversed first.
    facing.rotation.row[2] = -facing.rotation.row[2];
    setFromPose(facing, time);
}

void FreeCameraRig::computePose(PoseMatrix& out, const CurrentTime& time)
{
    smoother.update(time.game.time);
    out.rotation = quaternionToMatrix3(smoother.output);
    // The camera stands scale units back from position along its third axis, so turning swings it
    // around that point; a scale of 0 turns it on the spot.
    out.origin = position + out.rotation.row[2] * scale;
}

void FreeCameraRig::turn(float dx, float dy, const CurrentTime& time)
{
    turnRig(smoother, dx, dy, time.game.time);
}

} // namespace kv
