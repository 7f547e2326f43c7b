// What input asks of the controller of the scene's main character: its kind,
// a reset when the camera mode is applied, its eye height, the placement of
// the first-person camera, the pointer's movement, and what the buttons drive
// (walking, jumping, running, auto-move, crouch and item stances). The
// character subsystem's controllers implement it.
#pragma once

#include <cstdint>

namespace kv {

class CurrentTime;
struct PoseMatrix;

class InputModelController {
public:
    // A position controller (the kind that takes the pointer in the Player
    // camera mode).
    static constexpr int32_t TYPE_POSITION = 3;

    virtual int32_t getType() const = 0;
    virtual void reset() = 0;
    // The camera's height above the character's origin.
    virtual float eyeHeight(bool current) const = 0;
    // Places a camera pose given relative to the character's eyes in the world.
    virtual void cameraPose(PoseMatrix& pose) const = 0;
    virtual void pointerMove(float dx, float dy, float wheel, const CurrentTime& time) = 0;

    virtual void setMoveForward(bool on) = 0;
    virtual void setMoveBack(bool on) = 0;
    virtual void setMoveLeft(bool on) = 0;
    virtual void setMoveRight(bool on) = 0;
    virtual void jump() = 0;
    virtual void setRun(bool on) = 0;
    virtual void flipRun() = 0;
    // Auto-move stopped (`stop`) or switched over.
    virtual void toggleAutoMove(bool stop) = 0;
    virtual void flipCrouch() = 0;
    virtual void setCrouch(bool on) = 0;
    virtual void flipItem() = 0;
    virtual void setItem(bool on) = 0;

protected:
    ~InputModelController() = default;
};

} // namespace kv
