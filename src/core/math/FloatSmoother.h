// Smooths single values: the cascade of VectorSmoother with a float value.
#pragma once

#include <cstdint>
#include <vector>

namespace kv {

struct FloatStage {
    float tau = 0.0f; // seconds
    float value = 0.0f;
    double time = 0.0;
};

static_assert(sizeof(FloatStage) == 16);

class FloatSmoother {
public:
    FloatSmoother() = default;
    FloatSmoother(const FloatSmoother&) = default;
    FloatSmoother& operator=(const FloatSmoother&) = default;
    // Owners empty the stages first (release); stages left are reported.
    ~FloatSmoother();

    // count stages (new ones zero), stage i with tau firstTau + i × tauStep.
    void resize(int32_t count, float firstTau, float tauStep);
    // Every stage and the output at value, at time.
    void reset(float value, double time);
    // Runs the cascade; the output becomes the last stage's value.
    void update(double time);
    void release() { stages.clear(); }

    double time = 0.0;
    std::vector<FloatStage> stages;
    float output = 0.0f;
};

} // namespace kv
