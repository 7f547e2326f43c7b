// The character controller: a model that walks to targets under its
// animator's walk states, or that the player steers with the walking
// buttons when it is the scene's main character. Both end in its movement
// encoder, which hands the frame's motion to the model's physics body. It
// keeps the stance inputs (crouch, item, run), three script event handlers,
// the eye height the camera rigs ask for and the direct-control speeds, and
// saves them all with the model.
//
// Saved, little-endian: uint32 move bits, uint32 direction bits, the
// orientation (4 floats), the eye height, the encoder's 50 bytes, the
// animator's record, speed cells 0 to 7, and the three handler names
// (uint16 length and the characters each).
#pragma once

#include "character/CharacterAnimator.h"
#include "character/ModelController.h"
#include "character/MovementEncoder.h"
#include "core/math/Quaternion.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace kv {

class Character final : public ModelController {
public:
    // The event handlers, in the order of the controller event table.
    enum Handler : int32_t { HANDLER_MOVE_DONE = 0, HANDLER_BEFORE_MOVE_DONE, HANDLER_ACTION_DONE, HANDLER_COUNT };
    // A character's eyes stand this share of the model's eye height high.
    static constexpr float EYE_CROUCHING = 0.55f;
    static constexpr float EYE_STANDING = 0.93f;

    Character(Model& model, ControllerHost* host, const CurrentTime& now);
    // A walk still in progress is reported and stopped first.
    ~Character() override;

    int32_t getType() const override { return static_cast<int32_t>(ModelControllerType::Character); }
    bool update(const CurrentTime& time) override;
    void applyRootMotion(const Vector3& translation, const Quaternion& rotation) override;
    void setPose(const PoseMatrix& pose, const PoseMatrix& previous, const CurrentTime& time) override;
    void getOrientation(Matrix3& axes) const override;
    void disable() override;
    void stopWalking() override;
    void copyAnimControlTo(AnimControl& control) const override;
    void setAnimRulesMap(const std::string& name) override;
    bool isCrouch() const override { return (moveBits_ & MOVE_CROUCH) != 0; }
    bool isItem() const override { return (moveBits_ & MOVE_ITEM) != 0; }
    bool isRun() const override { return ((moveBits_ & MOVE_RUN) != 0) != ((moveBits_ & MOVE_ALWAYS_RUN) != 0); }
    bool isMoving() const override;
    void reset() override;
    void stop() override;
    bool setEvent(const std::string& event, const std::string& handler) override;
    bool actionDone(const std::string& action) override;
    std::string getState(const std::string& attribute) const override;
    bool eyeGet(PoseMatrix& pose) override;
    bool stay() override;
    bool go2waypoint(const std::string& waypoint, bool direct) override;
    bool follow2model(const std::string& object, float radius, float distance) override;
    bool go2trajectory(const std::string& waypoint, bool random) override;
    [[nodiscard]] int32_t write(DataStream& out) const override;
    [[nodiscard]] int32_t read(DataStream& in) override;
    float eyeHeight(bool refresh) const override;
    void cameraPose(PoseMatrix& pose) const override;
    void clearDirectInput() override;
    void setMoveForward(bool held) override;
    void setMoveBack(bool held) override;
    void setMoveLeft(bool held) override;
    void setMoveRight(bool held) override;
    void flipCrouch() override;
    void flipItem() override;
    void setCrouch(bool on) override;
    void setItem(bool on) override;
    void releaseRun() override;
    void setRun(bool on) override;
    void flipRun() override;
    void toggleAutoMove(bool cancel) override;

    // The direct-control speed for the held direction, stance and pace.
    float directSpeed() const;
    // The held direction in the world, along the character's orientation.
    Vector3 directDirection() const;
    // The held direction as AC_DIRECTION.
    int32_t heldDirection() const;
    // A following target decided the pace: always run is off and the run
    // input is the target's choice.
    void takeRunFromTarget(bool run);

    const std::string& handler(int32_t event) const { return handlers_[static_cast<size_t>(event)]; }
    uint32_t moveBits() const { return moveBits_; }
    uint32_t directionBits() const { return directionBits_; }
    const Quaternion& orientation() const { return orientation_; }
    void addToOrientation(const Quaternion& turn);
    MovementEncoder& encoder() { return encoder_; }
    const MovementEncoder& encoder() const { return encoder_; }
    CharacterAnimator& animator() { return animator_; }
    const CharacterAnimator& animator() const { return animator_; }

private:
    // The frame's motion into the body (MovementEncoder's step).
    void encodeMotion(const CurrentTime& time);
    void directControl(const CurrentTime& time);
    bool directControlActive() const;
    void updateStance();
    void updateDirection();
    void setForwardBit();
    bool walkCommand(const std::string& text, ControllerTargetType kind, float radius, float distance,
        bool random);
    const char* modelName() const;

    uint32_t moveBits_ = 0;
    uint32_t directionBits_ = 0;
    Quaternion orientation_ = identityQuaternion();
    mutable float eyeHeight_ = -1.0f;
    MovementEncoder encoder_;
    CharacterAnimator animator_;
    std::array<std::string, HANDLER_COUNT> handlers_;
};

// The controller factory's maker of kind character.
std::unique_ptr<ModelController> makeCharacterController(Model& model, ControllerHost* host, const CurrentTime& now);

} // namespace kv
