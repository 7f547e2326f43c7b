// What a boat's controller asks of its body in one update: a turn about an
// axis, a translation and a change of heading. The swim states and direct
// control fill it; the controller's update hands it on (or, with no body to
// take it, gives up the controller). Its record is fixed at 53 bytes.
#pragma once

#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"

#include <cstdint>

namespace kv {

class DataStream;

class BoatEncoder {
public:
    static constexpr int32_t RECORD_BYTES = 53;

    // A turn about `axis` for one step of `timeStep` seconds: the turn rate
    // negated for the animation direction left, as it is for right, nothing
    // for any other direction.
    void turn(const Vector3& axis, double timeStep, int32_t direction, float turnRate);
    // A translation along `vector` for one step: the swim speed for the
    // directions fw and bk, nothing for any other.
    void move(const Vector3& vector, double timeStep, int32_t direction, float swimSpeed);
    // Root motion of the animation, already in world space: added to what
    // the update holds, or taken as it is by an update without motion yet.
    void addRootMotion(const Vector3& worldTranslation, const Quaternion& rotation);
    // Nothing to move this update: the translation too.
    void clearMotion()
    {
        hasMotion = false;
        translation = {};
    }
    // A body took the update's turn.
    void settleOnBody()
    {
        angularVelocity = {};
        hasMotion = false;
    }

    // The five fields in order, 53 bytes; bytes or the first negative
    // stream result.
    [[nodiscard]] int32_t write(DataStream& stream) const;
    [[nodiscard]] int32_t read(DataStream& stream);

    // Kept only for the record.
    Vector3 reserved {2.0f, 0.0f, 0.0f};
    bool hasMotion = false;
    Vector3 translation;
    // Added to the controller's orientation component by component.
    Quaternion rotationDelta;
    Vector3 angularVelocity;
};

} // namespace kv
