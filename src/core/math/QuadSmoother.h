// Smooths rotations: a cascade of stages, each following the one before it by
// normalised slerp with its own time constant; the last stage is the output.
// The owner feeds stage 0 (setCurrent) and calls update every frame. Cameras
// driven by input and character controllers own one and save it.
#pragma once

#include "core/math/Matrix3.h"
#include "core/math/Quaternion.h"

#include <cstdint>
#include <span>
#include <vector>

namespace kv {

class DataStream;

struct QuadStage {
    float tau = 0.0f; // seconds
    Quaternion quaternion;
    uint32_t reserved = 0;
    double time = 0.0;
};

static_assert(sizeof(QuadStage) == 32);

class QuadSmoother {
public:
    // Stream size of one stage: tau, quaternion, 4 reserved bytes, time.
    static constexpr int32_t STAGE_RECORD_SIZE = 4 + 16 + 4 + 8;
    static_assert(STAGE_RECORD_SIZE == 32);

    QuadSmoother() = default;
    QuadSmoother(const QuadSmoother&) = default;
    QuadSmoother& operator=(const QuadSmoother&) = default;
    // Owners empty the stages first (release); stages left are reported.
    ~QuadSmoother();

    // count stages (new ones zero), stage i with tau firstTau + i × tauStep.
    void resize(int32_t count, float firstTau, float tauStep);
    // Output identity, count fresh stages, taus from the list where given.
    void init(int32_t count, std::span<const float> taus = {});
    // Stage 0 takes q at time; output and matrix take q.
    void setCurrent(const Quaternion& q, double time);
    // Every stage and the output at q, times restarted at time.
    void reset(const Quaternion& q, double time);
    // Every stage takes the output and an unset time (-1); the next update
    // sets the times.
    void restartTimes();
    // Runs the cascade; the output becomes the last stage's quaternion.
    void update(double time);
    void release() { stages.clear(); }

    // startTime, matrix, output, int32 stage count, the stages; bytes or the
    // first negative result. Reading restarts the times; a failed read leaves
    // the smoother as it was.
    [[nodiscard]] int32_t write(DataStream& stream) const;
    [[nodiscard]] int32_t read(DataStream& stream);

    double startTime = 0.0; // -1 means unset
    Matrix3 matrix{};       // rotation of the last quaternion set from outside
    Quaternion output;
    std::vector<QuadStage> stages;
};

} // namespace kv
