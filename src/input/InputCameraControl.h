// A free-flying camera steered by the pointer (yaw and pitch), the wheel and
// four movement keys, smoothed exponentially. It serves the Observer and
// EditorFly camera modes; every placement (on the start pose or the scene's
// camera) restarts it from that pose on the next update.
#pragma once

#include "core/math/PoseMatrix.h"

#include <array>
#include <cstdint>

namespace kv {

class CurrentTime;
class InputHost;

class InputCameraControl {
public:
    // Flags.
    static constexpr uint32_t TRACKING = 0x2;
    static constexpr uint32_t PLACED = 0x4;
    static constexpr uint32_t SLOW = 0x8;
    static constexpr uint32_t FAST = 0x10;
    static constexpr uint32_t MOVE_FORWARD = 0x100;  // view factor +1
    static constexpr uint32_t MOVE_BACKWARD = 0x200; // view factor -1
    static constexpr uint32_t MOVE_LEFT = 0x400;     // side factor -1
    static constexpr uint32_t MOVE_RIGHT = 0x800;    // side factor +1
    static constexpr uint32_t BOTH_VIEW_KEYS = 0x1000;
    static constexpr uint32_t FORWARD_TAKES_PART = 0x2000;

    static constexpr float SLOW_SPEED = 0.05f;
    static constexpr float NORMAL_SPEED = 8.0f;
    static constexpr float FAST_SPEED = 40.0f;
    static constexpr double PITCH_LIMIT = 1.56;

    void setHost(const InputHost* host) { host_ = host; }

    void rotate(float dx, float dy, const CurrentTime& time);
    void zoom(float w, const CurrentTime& time);
    // One of the four movement keys pressed or released; other bits do nothing.
    void setMoveKey(uint32_t bit, bool pressed, const CurrentTime& time);
    void setSpeedFlags(uint32_t flags) { flags_ = (flags_ & ~(SLOW | FAST)) | (flags & (SLOW | FAST)); }

    void placeAt(const PoseMatrix& pose);
    // Looking along -z from (0, 0, -distance).
    void placeAtStart(float distance);
    void placeIdentity() { placeAt(PoseMatrix::identity()); }

    // update, then the output pose.
    void computePose(PoseMatrix& out, const CurrentTime& time);
    void update(double time);

    // Back to no history: both time stamps and the three accumulators 0.
    void clearInput();

    uint32_t flags() const { return flags_; }
    const PoseMatrix& output() const { return output_; }
    double workingPitch() const { return workingPitch_; }

private:
    using Rows = std::array<std::array<double, 3>, 3>;

    void step(double time);
    float speed() const;

    const InputHost* host_ = nullptr;
    Rows committedYaw_{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    Rows workingYaw_{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    double committedPitch_ = 0.0;
    double workingPitch_ = 0.0;
    PoseMatrix committed_;
    PoseMatrix target_;
    PoseMatrix output_;
    double committedDistance_ = 3.0;
    double targetDistance_ = 3.0;
    double smoothedDistance_ = 3.0;
    double lastUpdate_ = 0.0;
    double lastInput_ = 0.0;
    float yaw_ = 0.0f;
    float pitch_ = 0.0f;
    float zoom_ = 0.0f;
    PoseMatrix placed_;
    uint32_t flags_ = 0;
};

} // namespace kv
