// The controller of a boat: it swims its model to a waypoint or after
// another model (its animator does that), and lets the player steer the
// main character's boat with the walking buttons. Every update's turn and
// translation is gathered in its encoder and handed to the model's physics
// body; a model without a body cannot swim, so the first update that would
// move or turn it gives the controller up (" Try to walk model [%s] without
// physics: Movement encoder failed").
#pragma once

#include "character/BoatAnimator.h"
#include "character/BoatEncoder.h"
#include "character/ModelController.h"
#include "core/math/Quaternion.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace kv {

class BoatControl final : public ModelController {
public:
    // The script handlers, in the order of the controller events.
    enum BoatEvent : int32_t { EVENT_MOVE_DONE = 0, EVENT_BEFORE_MOVE_DONE = 1, EVENT_ACTION_DONE = 2, EVENT_COUNT = 3 };
    // The longest handler name (a 128-byte field).
    static constexpr int32_t HANDLER_LIMIT = 127;
    // The eyes sit this far up the model's own eye height.
    static constexpr float EYE_HEIGHT_FACTOR = 0.93f;
    // The speed cells a boat reads.
    static constexpr int32_t SWIM_SPEED_CELL = 0;
    static constexpr int32_t TURN_RATE_CELL = 2;
    // Speed cells kept in the record.
    static constexpr int32_t SAVED_SPEED_CELLS = 8;
    // The record's fixed head: orientation, two flag words, the eye height,
    // the reserved time and count.
    static constexpr int32_t RECORD_HEAD_BYTES = 16 + 4 + 4 + 4 + 8 + 4;

    BoatControl(Model& model, ControllerHost* host, const CurrentTime& now);
    ~BoatControl() override;

    // The factory's maker for kind boat.
    static std::unique_ptr<ModelController> make(Model& model, ControllerHost* host, const CurrentTime& now);

    int32_t getType() const override { return static_cast<int32_t>(ModelControllerType::Boat); }
    bool update(const CurrentTime& time) override;
    void applyRootMotion(const Vector3& translation, const Quaternion& rotation) override;
    void setPose(const PoseMatrix& pose, const PoseMatrix& previous, const CurrentTime& time) override;
    void getOrientation(Matrix3& axes) const override;
    void disable() override;
    void stopWalking() override;
    void copyAnimControlTo(AnimControl& control) const override;
    void setAnimRulesMap(const std::string& name) override;
    bool isCrouch() const override { return (inputFlags & MOVE_CROUCH) != 0; }
    bool isItem() const override { return (inputFlags & MOVE_ITEM) != 0; }
    bool isRun() const override
    {
        return ((inputFlags & MOVE_RUN) != 0) != ((inputFlags & MOVE_ALWAYS_RUN) != 0);
    }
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

    BoatAnimator& animator() { return *animator_; }
    const BoatAnimator& animator() const { return *animator_; }
    BoatEncoder& encoder() { return encoder_; }
    const BoatEncoder& encoder() const { return encoder_; }
    // The handler name of an event; "" outside the events.
    const std::string& handler(int32_t event) const;
    const Quaternion& orientation() const { return orientation_; }

    uint32_t inputFlags = 0;
    uint32_t directionFlags = 0;

private:
    // After the animator: the player's steering of the main character, then
    // the gathered motion for the body, or the end of the controller.
    void updateEncoder(const CurrentTime& time);
    // The player's steering: toward the camera's heading, along the held
    // direction.
    void directControl(const CurrentTime& time);
    // The animation values the held buttons ask for.
    void refreshDirectControl();
    void writeStance();
    void clearHandlers();
    void setForwardFromHeld();

    Quaternion orientation_;
    mutable float eyeHeightCache_ = -1.0f;
    double reservedTime_ = 0.0;
    int32_t reservedCount_ = 4;
    BoatEncoder encoder_;
    std::unique_ptr<BoatAnimator> animator_;
    std::array<std::string, EVENT_COUNT> handlers_;
};

} // namespace kv
