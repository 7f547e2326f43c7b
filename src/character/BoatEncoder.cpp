/*
 * Gathers one update's motion and stores it as a record. turn and move overwrite their own field,
 * while addRootMotion adds to a motion already begun, so a root translation added before move is
 * lost.
 */
#include "character/BoatEncoder.h"

#include "core/math/MathFields.h"
#include "model/anim/AnimControlState.h"

namespace kv {

void BoatEncoder::turn(const Vector3& axis, double timeStep, int32_t direction, float turnRate)
{
    hasMotion = true;
    float rate = 0.0f;
    if (direction == AC_DIRECTION_LEFT)
        rate = -turnRate;
    else if (direction == AC_DIRECTION_RIGHT)
        rate = turnRate;
    // The step is already multiplied in, so this is the turn for one step, not a rate per second.
    angularVelocity = axis * (rate * static_cast<float>(timeStep));
}

void BoatEncoder::move(const Vector3& vector, double timeStep, int32_t direction, float swimSpeed)
{
    hasMotion = true;
    const bool swims = direction == AC_DIRECTION_FW || direction == AC_DIRECTION_BK;
    translation = vector * ((swims ? swimSpeed : 0.0f) * static_cast<float>(timeStep));
}

void BoatEncoder::addRootMotion(const Vector3& worldTranslation, const Quaternion& rotation)
{
    // Without motion the fields may still hold the last update's values, since settleOnBody leaves
    // them, so they are replaced.
    if (hasMotion) {
        translation += worldTranslation;
        rotationDelta.x += rotation.x;
        rotationDelta.y += rotation.y;
        rotationDelta.z += rotation.z;
        rotationDelta.w += rotation.w;
    } else {
        translation = worldTranslation;
        rotationDelta = rotation;
    }
    hasMotion = true;
}

int32_t BoatEncoder::write(DataStream& stream) const
{
    FieldWriter out(stream);
    // 12 + 1 + 12 + 16 + 12 = 53 bytes.
    out(reserved)(hasMotion)(translation)(rotationDelta)(angularVelocity);
    return out.result();
}

int32_t BoatEncoder::read(DataStream& stream)
{
    BoatEncoder read;
    FieldReader in(stream, "boat encoder record");
    in(read.reserved)(read.hasMotion)(read.translation)(read.rotationDelta)(read.angularVelocity);
    if (in.failed())
        return in.result();
    *this = read;
    return in.result();
}

} // namespace kv
