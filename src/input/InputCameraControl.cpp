/*
 * Turns pointer, wheel and key input into a smoothed camera pose. The input calls only gather
 * movement and flags; computePose runs update, whose step applies them to a target pose, blends
 * the output towards it and empties the accumulators. After each ordinary step update commits the
 * result, which is the starting point of the next blend. A placement is stored and takes effect at
 * the next update, which rebuilds yaw and pitch from it.
 */
#include "input/InputCameraControl.h"

#include "core/time/CurrentTime.h"
#include "input/CameraModeRouting.h"
#include "input/InputHost.h"

#include <algorithm>
#include <cmath>

namespace kv {
namespace {

using Rows = std::array<std::array<double, 3>, 3>;

// The turn by angle radians about a unit axis, as the rows a placement takes
// (the same convention as PoseMatrix::fromAxisAngle), in double.
Rows axisRotation(double angle, double x, double y, double z)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double u = 1.0 - c;
    return {{{x * x * u + c, x * y * u + z * s, x * z * u - y * s},
             {x * y * u - z * s, y * y * u + c, y * z * u + x * s},
             {x * z * u + y * s, y * z * u - x * s, z * z * u + c}}};
}

// With rows as axes, a is applied first and b second, which is why lookRotation puts the pitch
// before the yaw.
Rows multiply(const Rows& a, const Rows& b)
{
    Rows result{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            result[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c];
    }
    return result;
}

Matrix3 toMatrix3(const Rows& rows)
{
    Matrix3 m;
    for (int r = 0; r < 3; ++r)
        m.row[r] = {static_cast<float>(rows[r][0]), static_cast<float>(rows[r][1]), static_cast<float>(rows[r][2])};
    return m;
}

Rows rowsOf(const Vector3& x, const Vector3& y, const Vector3& z)
{
    return {{{x.x, x.y, x.z}, {y.x, y.y, y.z}, {z.x, z.y, z.z}}};
}

// Pitch by -pitch about the x axis, then the yaw.
Matrix3 lookRotation(double pitch, const Rows& yaw)
{
    // Negating the pitch makes the y of row 2 equal to sin(pitch), so update can recover the angle
    // from a placed pose with asin.
    return toMatrix3(multiply(axisRotation(-pitch, 1.0, 0.0, 0.0), yaw));
}

Vector3 flattened(const Vector3& v)
{
    return normalized({v.x, 0.0f, v.z});
}

} // namespace

void InputCameraControl::rotate(float dx, float dy, const CurrentTime& time)
{
    yaw_ += dx;
    pitch_ += dy;
    // A zero move leaves the time stamp alone; otherwise step would go on smoothing as if input
    // were still arriving.
    if (dx != 0.0f || dy != 0.0f)
        lastInput_ = time.real.time;
}

float InputCameraControl::speed() const
{
    if ((flags_ & SLOW) != 0)
        return SLOW_SPEED;
    return (flags_ & FAST) != 0 ? FAST_SPEED : NORMAL_SPEED;
}

void InputCameraControl::zoom(float w, const CurrentTime& time)
{
    zoom_ += speed() * w * 0.1f;
    if (w != 0.0f)
        lastInput_ = time.real.time;
}

void InputCameraControl::setMoveKey(uint32_t bit, bool pressed, const CurrentTime& time)
{
    if (bit != MOVE_FORWARD && bit != MOVE_BACKWARD && bit != MOVE_LEFT && bit != MOVE_RIGHT)
        return;
    // The rules below depend on which keys were held before this event, so the key's own bit is
    // written last.
    const uint32_t before = flags_;
    if (pressed && ((bit == MOVE_BACKWARD && (before & MOVE_FORWARD) != 0) ||
                    (bit == MOVE_FORWARD && (before & MOVE_BACKWARD) != 0)))
        flags_ |= BOTH_VIEW_KEYS;
    // The flag outlasts the release of either key and goes at the next movement key event that
    // finds neither held.
    if ((before & (MOVE_FORWARD | MOVE_BACKWARD)) == 0)
        flags_ &= ~BOTH_VIEW_KEYS;
    // The key pressed first wins: forward then back goes on forward, back then forward goes on
    // back, both at a fifth of the speed. Releasing back hands the movement to a held forward key.
    if (pressed && bit == MOVE_FORWARD && (before & MOVE_BACKWARD) == 0)
        flags_ |= FORWARD_TAKES_PART;
    if (!pressed && bit == MOVE_BACKWARD && (before & MOVE_FORWARD) != 0)
        flags_ |= FORWARD_TAKES_PART;
    if (!pressed && bit == MOVE_FORWARD)
        flags_ &= ~FORWARD_TAKES_PART;
    flags_ = pressed ? (flags_ | bit) : (flags_ & ~bit);
    lastInput_ = time.real.time;
}

void InputCameraControl::placeAt(const PoseMatrix& pose)
{
    placed_ = pose;
    flags_ |= PLACED;
    flags_ &= ~TRACKING;
}

void InputCameraControl::placeAtStart(float distance)
{
    PoseMatrix pose;
    // Only the last row and the origin count, since update derives the others: (0, 0, -1) gives
    // side (-1, 0, 0) and up (0, 1, 0).
    pose.rotation = {{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, -1.0f}}};
    pose.origin = {0.0f, 0.0f, -distance};
    placeAt(pose);
}

void InputCameraControl::clearInput()
{
    // Held keys and speed flags live in flags_ and survive this.
    lastUpdate_ = 0.0;
    lastInput_ = 0.0;
    yaw_ = pitch_ = zoom_ = 0.0f;
}

void InputCameraControl::computePose(PoseMatrix& out, const CurrentTime& time)
{
    update(time.real.time);
    out = output_;
}

void InputCameraControl::update(double time)
{
    if ((flags_ & TRACKING) == 0) {
        const Vector3 forward = flattened(placed_.rotation.row[2]);
        const Vector3 side = normalized({forward.z, 0.0f, -forward.x});
        const Vector3 up = normalized(cross(forward, side));
        committedYaw_ = workingYaw_ = rowsOf(side, up, forward);
        committedPitch_ = workingPitch_ = std::asin(std::clamp(placed_.rotation.row[2].y, -1.0f, 1.0f));
        committed_.rotation = lookRotation(committedPitch_, committedYaw_);
        committed_.origin = placed_.origin;
        target_ = output_ = committed_;
        flags_ |= TRACKING;
        step(time);
        return;
    }
    step(time);
    committedPitch_ = workingPitch_;
    committedDistance_ = smoothedDistance_;
    committed_ = output_;
    committedYaw_ = workingYaw_;
    lastUpdate_ = time;
}

void InputCameraControl::step(double time)
{
    double dt = time - lastUpdate_;
    // Returns before the accumulators are emptied, so input gathered at an unchanged time waits
    // for the next step.
    if (dt == 0.0)
        return;
    if (dt > 0.5)
        dt = 0.1;
    double e = 1.0;
    double c = 1.0;
    double d = 1.0;
    // Within a second of the last input the output trails the target; a dt of 0.016 covers about
    // 15% of the way in position and 41% in rotation. Later the factors stay 1 and the output
    // takes the target outright.
    if (time - lastInput_ < 1.0) {
        if (dt < 0.2)
            e = 1.0 - std::exp(-10.0 * dt);
        if (dt < 0.1)
            c = 1.0 - std::exp(-33.333333 * dt);
        if (dt < 1.0)
            d = 1.0 - std::exp(-10.0 * dt);
    }
    workingYaw_ = multiply(workingYaw_, axisRotation(-0.01 * yaw_, 0.0, 1.0, 0.0));
    workingPitch_ = std::clamp(committedPitch_ - 0.01 * pitch_, -PITCH_LIMIT, PITCH_LIMIT);
    target_.rotation = lookRotation(workingPitch_, workingYaw_);

    const auto ef = static_cast<float>(e);
    const auto cf = static_cast<float>(c);
    output_.origin = committed_.origin * (1.0f - ef) + target_.origin * ef;
    Matrix3 blended;
    for (int r = 0; r < 3; ++r)
        blended.row[r] = target_.rotation.row[r] * cf + committed_.rotation.row[r] * (1.0f - cf);
    // Back to an orthonormal frame without roll.
    const Vector3 z = normalized(blended.row[2]);
    const Vector3 x = normalized({z.z, 0.0f, -z.x});
    const Vector3 y = normalized(cross(z, x));
    output_.rotation = {{x, y, z}};

    Vector3 view = output_.rotation.row[2];
    Vector3 side = output_.rotation.row[0];
    // In the editor mode keys and wheel move the camera level, whatever its pitch.
    if (host_ && host_->effectiveCameraMode() == INPUT_CAMERA_EDITOR) {
        view = flattened(view);
        side = flattened(side);
    }
    float viewFactor = 0.0f;
    if ((flags_ & MOVE_BACKWARD) != 0)
        viewFactor = -1.0f;
    if ((flags_ & MOVE_FORWARD) != 0 && (flags_ & FORWARD_TAKES_PART) != 0)
        viewFactor = 1.0f;
    float sideFactor = ((flags_ & MOVE_LEFT) != 0 ? -1.0f : 0.0f) + ((flags_ & MOVE_RIGHT) != 0 ? 1.0f : 0.0f);
    if ((flags_ & BOTH_VIEW_KEYS) != 0) {
        viewFactor *= 0.2f;
        sideFactor *= 0.2f;
    }
    const auto p = static_cast<double>(speed());
    // Forward travel runs against row 2, hence the minus: at NORMAL_SPEED a dt of 0.016 gives
    // -0.128, or -0.0256 with both view keys.
    const double along = 0.01 * zoom_ - dt * p * viewFactor;
    const double across = dt * p * sideFactor;
    if ((flags_ & PLACED) != 0) {
        // The target moves after the output was blended, so this shift first shows in the next
        // step.
        target_.origin += view * static_cast<float>(along) + side * static_cast<float>(across);
    } else {
        targetDistance_ += along;
        smoothedDistance_ = (1.0 - d) * committedDistance_ + d * targetDistance_;
    }
    yaw_ = pitch_ = zoom_ = 0.0f;
}

} // namespace kv
