// The position controller: keeps a model at a base pose and lets the player
// push it off that pose, within limits, with the direction buttons. Left and
// right move it along the base pose's first axis, forward and back along its
// second; the offset is smoothed, so the model glides and settles. It walks
// nowhere and has no events: those operations keep the base behaviour.
#pragma once

#include "character/ModelController.h"
#include "core/math/PoseMatrix.h"
#include "core/math/Vector3.h"
#include "core/math/VectorSmoother.h"

#include <array>

namespace kv {

class PositionController final : public ModelController {
public:
    // Offset per frame unit (1/150 s) per axis while a button is held: 0.75
    // units a second along the first two axes.
    static constexpr Vector3 DEFAULT_RATES {0.005f, 0.005f, 0.01f};
    static constexpr Vector3 DEFAULT_LIMITS {3.0f, 2.0f, 0.0f};
    static constexpr double FRAME_UNITS_PER_SECOND = 150.0;
    // The camera pose it gives: this far behind and below the model.
    static constexpr Vector3 CAMERA_ORIGIN {0.0f, -1.0f, 6.0f};
    static constexpr int32_t RESERVED_FLOATS = 8;
    // base pose, limits, the smoother of 3 stages, the reserved floats.
    static constexpr int32_t RECORD_BYTES = 48 + 12 + (8 + 12 + 4 + 3 * VectorSmoother::STAGE_RECORD_SIZE) + 32;

    // The base pose is the model's pose now.
    PositionController(Model& model, ControllerHost* host, const CurrentTime& now);
    ~PositionController() override;

    int32_t getType() const override { return static_cast<int32_t>(ModelControllerType::Position); }
    // The offset step: moves the raw offset by the held buttons, keeps it in
    // the limits, smooths it and places the model at the base pose moved by
    // the smoothed offset.
    bool update(const CurrentTime& time) override;
    void applyRootMotion(const Vector3&, const Quaternion&) override {}
    // The base pose becomes the given pose; the offset stays.
    void setPose(const PoseMatrix& pose, const PoseMatrix& previous, const CurrentTime& time) override;
    void getOrientation(Matrix3& axes) const override;
    void disable() override {}
    void stopWalking() override {}
    void copyAnimControlTo(AnimControl&) const override {}
    void setAnimRulesMap(const std::string&) override {}
    bool isMoving() const override { return false; }
    // Lets go of every button.
    void reset() override;
    // Releases the offset smoother (the model deletes the controller next).
    void stop() override;
    void cameraPose(PoseMatrix& pose) const override;
    void setLimits(const Vector3& limits) override;
    void setMoveForward(bool on) override { held_[HELD_FORWARD] = on ? 1 : 0; }
    void setMoveBack(bool on) override { held_[HELD_BACK] = on ? 1 : 0; }
    void setMoveLeft(bool on) override { held_[HELD_LEFT] = on ? 1 : 0; }
    void setMoveRight(bool on) override { held_[HELD_RIGHT] = on ? 1 : 0; }

    // Reading lets go of every button first; a record that fails, or holds a
    // pose, limit or offset that is not a finite number, leaves the
    // controller's pose, limits and offset as they were.
    [[nodiscard]] int32_t write(DataStream& out) const override;
    [[nodiscard]] int32_t read(DataStream& in) override;

    const PoseMatrix& basePose() const { return base_; }
    const Vector3& limits() const { return limits_; }
    // The raw offset (what the buttons moved) and the smoothed one.
    Vector3 rawOffset() const;
    Vector3 offset() const { return smoother_.output; }

private:
    enum : size_t { HELD_FORWARD, HELD_BACK, HELD_LEFT, HELD_RIGHT };

    PoseMatrix base_;
    VectorSmoother smoother_;
    Vector3 limits_ = DEFAULT_LIMITS;
    Vector3 rates_ = DEFAULT_RATES;
    std::array<uint8_t, 4> held_ {};
    std::array<float, RESERVED_FLOATS> reserved_ {};
};

} // namespace kv
