/*
 * Gathers one frame's translation and turn, counts walked distance into alternating footsteps, and
 * saves and restores part of that state. The hasMotion_ flag steers the gathering: while it is
 * set, addMotion adds to the stored values, and once it is cleared the next call replaces them.
 * The distance towards the next step, the smoother and the step lengths are not part of the
 * record.
 */
#include "character/MovementEncoder.h"

#include "core/log/Logger.h"
#include "core/math/MathFields.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

#include <cmath>

namespace kv {

namespace {

// Three stages softening the turn of direct control, 0.8, 1.0 and 1.2 s.
constexpr int32_t DIRECTION_STAGES = 3;
constexpr float DIRECTION_FIRST_TAU = 0.8f;
constexpr float DIRECTION_TAU_STEP = 0.2f;

} // namespace

MovementEncoder::MovementEncoder() : stepLengths_(readFootstepLengths())
{
    smoother_.resize(DIRECTION_STAGES, DIRECTION_FIRST_TAU, DIRECTION_TAU_STEP);
}

MovementEncoder::~MovementEncoder() { smoother_.release(); }

void MovementEncoder::addMotion(const Vector3& translation, const Quaternion& turn)
{
    // Turns are summed component by component, not multiplied, so two turns with w = 1 give w = 2
    // and the total is not kept at unit length.
    if (hasMotion_) {
        translation_ += translation;
        turn_.x += turn.x;
        turn_.y += turn.y;
        turn_.z += turn.z;
        turn_.w += turn.w;
    } else {
        // Replacing the values drops leftovers from an earlier frame. It also drops a turn stored
        // through setTurn alone, since that does not raise the flag.
        translation_ = translation;
        turn_ = turn;
    }
    hasMotion_ = true;
}

void MovementEncoder::clearTranslation()
{
    translation_ = Vector3 {};
    hasMotion_ = false;
}

void MovementEncoder::setTranslation(const Vector3& translation)
{
    translation_ = translation;
    hasMotion_ = true;
}

bool MovementEncoder::step(float distance, float stepLength, bool& leftFoot)
{
    stepDistance_ += distance;
    if (!(stepDistance_ > stepLength))
        return false;
    // The excess counts towards the next step: with a step length of 1.0, 0.9 stored plus 0.3
    // walked leaves 0.2. One call completes at most one step.
    stepDistance_ -= stepLength;
    // A frame longer than a whole step starts the next one afresh.
    if (stepDistance_ > stepLength)
        stepDistance_ = 0.0f;
    // foot_ starts as false, so the first completed step reports the left foot.
    foot_ = !foot_;
    leftFoot = foot_;
    return true;
}

int32_t MovementEncoder::write(DataStream& stream) const
{
    FieldWriter out(stream);
    out(static_cast<uint8_t>(hasMotion_ ? 1 : 0))(translation_)(turn_);
    out(static_cast<uint8_t>(falling_ ? 1 : 0)).bytes(fallingPad_.data(), 3)(fallingSpeed_)(fallingVelocity_);
    out(static_cast<uint8_t>(foot_ ? 1 : 0));
    return out.result();
}

int32_t MovementEncoder::read(DataStream& stream)
{
    // Fields go into locals first, so a short or rejected record leaves the encoder as it was. The
    // order must match write.
    FieldReader in(stream, "movement encoder");
    bool hasMotion = false;
    Vector3 translation;
    Quaternion turn;
    bool falling = false;
    std::array<uint8_t, 3> pad {};
    float speed = 0.0f;
    Vector3 velocity;
    bool foot = false;
    in(hasMotion)(translation)(turn)(falling).bytes(pad.data(), 3)(speed)(velocity)(foot);
    if (in.failed())
        return in.result();
    const bool finite = std::isfinite(translation.x) && std::isfinite(translation.y) &&
        std::isfinite(translation.z) && std::isfinite(turn.x) && std::isfinite(turn.y) && std::isfinite(turn.z) &&
        std::isfinite(turn.w);
    if (!finite) {
        logger().error("Movement encoder record holds a motion that is not a number");
        return -1;
    }
    hasMotion_ = hasMotion;
    translation_ = translation;
    turn_ = turn;
    falling_ = falling;
    fallingPad_ = pad;
    fallingSpeed_ = speed;
    fallingVelocity_ = velocity;
    foot_ = foot;
    return in.result();
}

} // namespace kv
