// Smooths 3-vectors: a cascade of stages, each following the one before it
// linearly with its own time constant; the last stage is the output. A stage
// time of 0 means unset: the update's time stands in for it.
#pragma once

#include "core/math/Vector3.h"

#include <cstdint>
#include <vector>

namespace kv {

class DataStream;

struct VectorStage {
    float tau = 0.0f; // seconds
    Vector3 value;
    double time = 0.0; // 0 means unset
};

static_assert(sizeof(VectorStage) == 24);

class VectorSmoother {
public:
    // Stream size of one stage: tau, value, time.
    static constexpr int32_t STAGE_RECORD_SIZE = 4 + 12 + 8;
    static_assert(STAGE_RECORD_SIZE == 24);

    VectorSmoother() = default;
    VectorSmoother(const VectorSmoother&) = default;
    VectorSmoother& operator=(const VectorSmoother&) = default;
    // Owners empty the stages first (release); stages left are reported.
    ~VectorSmoother();

    // count stages (new ones zero), stage i with tau firstTau + i × tauStep.
    void resize(int32_t count, float firstTau, float tauStep);
    // Every stage and the output at value, at time.
    void reset(const Vector3& value, double time);
    // Runs the cascade; the output becomes the last stage's value.
    void update(double time);
    void release() { stages.clear(); }

    // time, output, int32 stage count, the stages; bytes or the first negative
    // result. Reading leaves every stage time unset; a failed read leaves the
    // smoother as it was.
    [[nodiscard]] int32_t write(DataStream& stream) const;
    [[nodiscard]] int32_t read(DataStream& stream);

    double time = 0.0;
    std::vector<VectorStage> stages;
    Vector3 output;
};

} // namespace kv
