// What a character moves by in one frame: the translation and turn gathered
// from root motion, the walk states' steering and direct control, handed to
// the model's physics body once per frame. The body carries the model; a
// model without one cannot be moved this way, and the frame that tries ends
// the character's control of it.
//
// It also counts the distance walked under direct control and fires the
// model's footstep events, one per step length, feet in turn.
//
// Saved, little-endian, 50 bytes: has motion (uint8), translation (3
// floats), turn (4 floats), the falling block (uint8 flag, 3 bytes, float
// vertical speed, 3 floats velocity), foot (uint8).
#pragma once

#include "character/CharacterSettings.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"
#include "core/math/VectorSmoother.h"

#include <array>
#include <cstdint>

namespace kv {

class CurrentTime;
class DataStream;

class MovementEncoder {
public:
    static constexpr int32_t RECORD_BYTES = 50;

    // Nothing gathered; the step lengths as the settings give them now.
    MovementEncoder();
    ~MovementEncoder();
    MovementEncoder(const MovementEncoder&) = delete;
    MovementEncoder& operator=(const MovementEncoder&) = delete;

    // Root motion: a world translation and a turn added to what the frame
    // has gathered (taken as they are when it had nothing yet).
    void addMotion(const Vector3& translation, const Quaternion& turn);
    // Nothing moves this frame; the turn gathered stays.
    void clearTranslation();
    // The frame moves by exactly this (the steering's own step).
    void setTranslation(const Vector3& translation);
    void setTurn(const Quaternion& turn) { turn_ = turn; }
    const Vector3& translation() const { return translation_; }
    const Quaternion& turn() const { return turn_; }
    bool hasMotion() const { return hasMotion_; }
    // The body took the move.
    void motionDone() { hasMotion_ = false; }

    // Direct control walked `distance`: true with the foot that touched
    // ground ("left" when set) when a step was completed.
    bool step(float distance, float stepLength, bool& leftFoot);
    const FootstepLengths& stepLengths() const { return stepLengths_; }

    // The direction smoother softening the turns of direct control.
    VectorSmoother& directionSmoother() { return smoother_; }

    [[nodiscard]] int32_t write(DataStream& stream) const;
    [[nodiscard]] int32_t read(DataStream& stream);

private:
    VectorSmoother smoother_;
    Vector3 translation_;
    bool hasMotion_ = false;
    Quaternion turn_ {};
    float stepDistance_ = 0.0f;
    bool foot_ = false;
    // A fall the body would report; nothing sets it, it is kept for the
    // record.
    bool falling_ = false;
    std::array<uint8_t, 3> fallingPad_ {};
    float fallingSpeed_ = 0.0f;
    Vector3 fallingVelocity_;
    FootstepLengths stepLengths_;
};

} // namespace kv
