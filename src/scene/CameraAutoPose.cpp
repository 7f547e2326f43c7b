// The automatic camera's placement of the frame, by the type of the camera
// chosen. While a pose is built its third axis is the look direction; the
// camera's own convention (looking along minus the third axis) is restored
// at the end.
#include "scene/CameraAuto.h"

#include "core/math/Rotation.h"

#include "core/time/CurrentTime.h"
#include "scene/CameraAutoLine.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

constexpr float DEGREES_TO_RADIANS = 0.017453292f;
// Below this horizontal distance the flyer has no direction to the
// character of its own.
constexpr float FLYER_MIN_SEPARATION = 1e-4f;
// How far outside its band the flyer may drift before it is pulled back.
constexpr float FLYER_TOLERANCE = 0.05f;
// Compared with squared lengths, so it stands for a length of about 0.032.
constexpr float FLYER_MOTION_MIN_SQUARED = 0.001f;

float horizontalDistance(const Vector3& a, const Vector3& b)
{
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// Only the first stage takes the raw value, stamped with its time, before the update. A smoother
// without stages passes the value straight through.
void feedSmoother(VectorSmoother& smoother, const Vector3& value, double at)
{
    if (smoother.stages.empty()) {
        smoother.output = value;
        return;
    }
    smoother.stages.front().value = value;
    smoother.stages.front().time = at;
    smoother.update(at);
}

// Resets the smoother at the value when the camera starts afresh, else
// feeds it; the smoothed value either way.
Vector3 smoothed(VectorSmoother& smoother, const Vector3& value, double at, bool restart)
{
    if (restart)
        smoother.reset(value, at);
    else
        feedSmoother(smoother, value, at);
    return smoother.stages.empty() ? value : smoother.output;
}

// The way the character faces, level.
Vector3 facingOf(const CameraAutoCharacter& character)
{
    const Vector3& first = character.pose.rotation.row[0];
    return normalized(Vector3{first.x, 0.0f, first.z});
}

void normalizeAxes(PoseMatrix& pose)
{
    for (Vector3& axis : pose.rotation.row)
        axis = normalized(axis);
}

} // namespace

// Works on a copy of the chosen waypoint's pose with unit axes and lets the camera type decide the
// placement. The placers take the third axis as the look direction and turn it round as their last
// step.
bool CameraAuto::computePose(PoseMatrix& pose, const CurrentTime& time)
{
    PoseMatrix placed = current_.pose;
    normalizeAxes(placed);
    switch (chosen_.type) {
    case AUTO_CAMERA_PLAIN: placePlain(placed, time); break;
    case AUTO_CAMERA_LINE: placeLine(placed, time); break;
    case AUTO_CAMERA_FLYER:
        // A flyer needs someone to follow; without a character it is placed like a fixed camera.
        if (hasCharacter_) {
            placeFlyer(placed, time);
            break;
        }
        [[fallthrough]];
    default:
        // The pull-back comes before the axes are turned, because applyParam reads the third axis
        // as the look direction.
        applyParam(placed);
        placed.rotation = cameraAxesFacing(placed.rotation);
        break;
    }
    pose = placed;
    // Cleared after the placement, since the placers read the flag to restart their smoothers and
    // to ignore positions left by the previous choice.
    flags_ &= ~FLAG_CHANGED;
    return true;
}

// The camera stands at its waypoint and only turns after the look target, keeping the waypoint's
// pitch.
void CameraAuto::placePlain(PoseMatrix& pose, const CurrentTime& time)
{
    trackLookTarget(time, current_.pose.origin);
    aim(pose);
    applyParam(pose);
    buildAxes(pose, true);
}

// Slides the camera along the segment between the two waypoints so that it trails the look target
// by the rope length.
void CameraAuto::placeLine(PoseMatrix& pose, const CurrentTime& time)
{
    const float rope = autoCameraSettings().ropeLength;
    const AutoCameraSegment segment(current_.pose.origin, currentEnd_.pose.origin);
    if (hasCharacter_)
        lookTarget_ = character_.pose.origin;
    // ropePoint is used twice on purpose: here with the character's raw position, to give tracking
    // a place to measure from, and below with the smoothed target that tracking leaves in
    // lookTarget_.
    trackLookTarget(time, segment.ropePoint(rope, lookTarget_));
    pose.origin = segment.ropePoint(rope, lookTarget_);
    // Following starts from lastPosition_, which after a fresh choice may belong to another
    // camera; the direct rope point is used then.
    if (!currentEnd_.name.empty() && !(flags_ & FLAG_CHANGED))
        pose.origin = segment.ropeFollow(rope, lookTarget_, lastPosition_);
    pose.origin = segment.clamp(pose.origin);
    aim(pose);
    applyParam(pose);
    buildAxes(pose, true);
}

// Keeps the camera within a band of horizontal distances from the character's eyes, at a height
// set by the flyer angle. current_.pose holds the flyer's position from frame to frame and
// currentEnd_.pose the eyes of the previous frame. Height, smoothing and the obstacle test are
// applied after current_ is stored, so they do not alter the distance measured next time.
void CameraAuto::placeFlyer(PoseMatrix& pose, const CurrentTime& time)
{
    const CameraAutoSettings& settings = autoCameraSettings();
    const double at = time.world.time;
    const bool restart = (flags_ & FLAG_CHANGED) != 0;
    const float farthest = settings.flyerMaxDistance * chosen_.param;
    const float nearest = settings.flyerMinDistance * chosen_.param;
    const float angle = settings.flyerAngle * DEGREES_TO_RADIANS;

    // The character's eyes, the third axis the way it faces.
    const Vector3 facing = facingOf(character_);
    PoseMatrix eyes;
    eyes.rotation.row[2] = facing;
    eyes.rotation.row[1] = Vector3{0.0f, 1.0f, 0.0f};
    eyes.rotation.row[0] = normalized(cross(eyes.rotation.row[1], facing));
    eyes.origin = character_.pose.origin + Vector3{0.0f, character_.eyeHeight, 0.0f};
    const Vector3 eye = eyes.origin;

    // A fresh flyer starts behind the character: the axes are tilted down by the angle and the
    // camera backs off along the look. With angle 30 degrees and farthest 4 it lands about 3.46
    // behind and 2 above the eyes. Storing the present eyes in currentEnd_ makes the first motion
    // zero.
    if (restart) {
        flags_ |= FLAG_FLYER_RESTART;
        pose = eyes;
        const Vector3 second = pose.rotation.row[1];
        const Vector3 third = pose.rotation.row[2];
        pose.rotation.row[1] = second * std::cos(angle) + third * std::sin(angle);
        pose.rotation.row[2] = second * -std::sin(angle) + third * std::cos(angle);
        pose.origin -= pose.rotation.row[2] * farthest;
        flags_ |= FLAG_IN_USE;
        current_.pose = pose;
        currentEnd_.pose = eyes;
    }

    const Vector3 toEye{eye.x - current_.pose.origin.x, 0.0f, eye.z - current_.pose.origin.z};
    const float dist = length(toEye);
    // Standing on the character's spot, the camera backs away behind it.
    const Vector3 towards = dist < FLYER_MIN_SEPARATION ? facing : toEye * (1.0f / dist);
    // How far the eyes moved since the last frame. Larger moves become a unit direction; tiny ones
    // stay as they are and hardly bend the directions below.
    Vector3 motion = eye - currentEnd_.pose.origin;
    if (lengthSquared(motion) > FLYER_MOTION_MIN_SQUARED)
        motion = normalized(motion);
    // Too far: the camera moves by the excess, so at distance 5 with farthest 4 it moves 1, along
    // a mix of the character's motion and the direction to it.
    if (dist - farthest > FLYER_TOLERANCE) {
        pose.origin += normalized(motion + towards) * (dist - farthest);
        flags_ |= FLAG_IN_USE;
        current_.pose = pose;
    } else if (nearest - dist > FLYER_TOLERANCE) {
        // This vector points towards the character, less its motion, and the factor below is
        // negative, which moves the camera back: nearest 2 and distance 1.5 give -0.5. When the
        // character walks straight away from the camera the two cancel, so the plain direction is
        // used.
        Vector3 away = towards - motion;
        away = lengthSquared(away) > FLYER_MOTION_MIN_SQUARED ? normalized(away) : towards;
        pose.origin += away * (dist - nearest);
        flags_ |= FLAG_IN_USE;
        current_.pose = pose;
    } else {
        // Swings slowly round behind the character at the same distance.
        const Vector3 gap{eye.x - pose.origin.x, 0.0f, eye.z - pose.origin.z};
        const float gapLength = length(gap);
        const Vector3 level = gapLength < FLYER_MIN_SEPARATION ? facing : gap * (1.0f / gapLength);
        const Vector3 swung = normalized(level + eyes.rotation.row[2] * settings.flyerAlignSpeed);
        pose.origin = eye - swung * gapLength;
        flags_ |= FLAG_IN_USE;
        current_.pose = pose;
    }
    // The angle fixes the height from the horizontal distance, replacing whatever height the moves
    // above left.
    pose.origin.y = eye.y + std::tan(angle) * horizontalDistance(eye, pose.origin);

    // Aiming is done from a separately smoothed copy; only its rotation is taken back, and pose
    // keeps its unsmoothed origin for the obstacle test.
    PoseMatrix aimed = pose;
    aimed.origin = smoothed(flyerSmoother_, aimed.origin, at, restart);
    trackLookTarget(time, aimed.origin);
    aim(aimed);
    pose.rotation = aimed.rotation;

    if (settings.flyerPhysicsTest && host_) {
        // The pull-back goes in before the ray is cast so that the test covers it; the later
        // applyParam runs only when the test was skipped, or the shift would count twice.
        applyParam(pose);
        const Vector3 ray = pose.origin - eye;
        const float len = length(ray);
        if (len > 0.0f) {
            const Vector3 direction = ray * (1.0f / len);
            // The ray is longer by the offset, which is then taken off again. With length 4 and
            // offset 0.3, a clear ray of 4.3 leaves the camera at 4, and an obstacle at 2.5 puts
            // it at 2.2.
            const float free = host_->freeDistance(eye, direction, len + settings.flyerPhysicsOffset);
            pose.origin = eye + direction * std::max(free - settings.flyerPhysicsOffset, 0.0f);
        }
    }
    pose.origin = smoothed(positionSmoother_, pose.origin, at, restart);
    currentEnd_.pose = eyes;
    pose.rotation = aimed.rotation;
    if (!settings.flyerPhysicsTest || !host_)
        applyParam(pose);
    buildAxes(pose, false);
}

// Puts the look target ahead of the character, further ahead the further off the camera is. With a
// range of 2 to 10 and a coefficient of 0.5, a distance of 6 gives 2 ahead, and 10 or more gives
// 4. Without a character lookTarget_ stays as it was.
void CameraAuto::trackLookTarget(const CurrentTime& time, const Vector3& position)
{
    if (!hasCharacter_)
        return;
    const CameraAutoSettings& settings = autoCameraSettings();
    const Vector3 standing = character_.pose.origin;
    const bool restart = (flags_ & FLAG_CHANGED) != 0;
    // After a fresh choice the distance is measured from the new camera's place instead of
    // cameraPosition_.
    const Vector3 base = restart ? position : cameraPosition_;
    const float reach = std::max(
        std::min(horizontalDistance(standing, base), settings.eyeOffsetMaxRange) - settings.eyeOffsetMinRange, 0.0f);
    const float coeff = chosen_.type == AUTO_CAMERA_FLYER ? settings.flyerOffsetCoeff : settings.eyeOffsetCoeff;
    const Vector3 target = standing + facingOf(character_) * (coeff * reach);
    lookTarget_ = smoothed(targetSmoother_, target, time.world.time, restart);
}

// Has to run before applyParam: the position remembered here is where placeLine resumes, and a
// pull-back included in it would add up from frame to frame.
void CameraAuto::aim(PoseMatrix& pose)
{
    lastPosition_ = pose.origin;
    pose.rotation.row[2] = normalized(lookTarget_ - pose.origin);
}

// A positive param moves the camera back and a negative one forward. It relies on the third axis
// still being the look direction, so it must come before buildAxes.
void CameraAuto::applyParam(PoseMatrix& pose) const
{
    if (chosen_.param != 0.0f)
        pose.origin -= normalized(pose.rotation.row[2]) * chosen_.param;
}

void CameraAuto::buildAxes(PoseMatrix& pose, bool keepPitch) const
{
    Vector3 look = pose.rotation.row[2];
    const float level = std::sqrt(look.x * look.x + look.z * look.z);
    // A look straight up or down has no heading to combine with the waypoint's pitch, so it is
    // kept as aimed.
    if (keepPitch && level > 0.0f) {
        // The heading of the look with the waypoint's own pitch.
        const float pitch = std::clamp(current_.pose.rotation.row[2].y, -1.0f, 1.0f);
        // Scales the level part so the look stays a unit vector: pitch -0.6 gives flat 0.8, and a
        // look with x 0.3 and z 0.4 becomes (0.48, -0.6, 0.64). The clamp above keeps the root
        // from going negative.
        const float flat = std::sqrt(1.0f - pitch * pitch);
        look = Vector3{std::copysign(std::fabs(look.x / level) * flat, look.x), pitch,
                       std::copysign(std::fabs(look.z / level) * flat, look.z)};
    }
    const Vector3 back = normalized(-look);
    // The first axis has no height, which keeps the camera from rolling.
    const Vector3 first = normalized(Vector3{back.z, 0.0f, -back.x});
    pose.rotation.row[0] = first;
    pose.rotation.row[2] = back;
    pose.rotation.row[1] = normalized(cross(back, first));
}

} // namespace kv
