// The one step of the smoothing cascades: a stage follows the stage before it
// with an exponential lag of its own time constant tau, and its time chases
// the predecessor's time, so a stage only moves while its predecessor is ahead.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace kv {

// The follow weight clamp(1 - e^(-dt / tau), 0, 1) for a predecessor dt seconds
// ahead. A predecessor behind (dt < 0) gives 0; so does an undefined weight
// (tau 0 with dt 0), which would otherwise poison the stage with NaN.
inline float smootherWeight(double dt, float tau)
{
    const float w = static_cast<float>(1.0 - std::exp(-dt / static_cast<double>(tau)));
    if (!(w > 0.0f))
        return 0.0f;
    return w > 1.0f ? 1.0f : w;
}

// Moves time towards leaderTime and returns the weight the value moves by.
inline float followTime(double& time, double leaderTime, float tau)
{
    const float w = smootherWeight(leaderTime - time, tau);
    time = (1.0 - w) * time + w * leaderTime;
    return w;
}

// Resizes a stage array to count (new stages zero, surplus dropped) and gives
// stage i the tau firstTau + i × tauStep, summed in float as the stages go.
template <typename Stage>
void resizeStages(std::vector<Stage>& stages, int32_t count, float firstTau, float tauStep)
{
    stages.resize(count > 0 ? static_cast<size_t>(count) : 0);
    float tau = firstTau;
    for (Stage& stage : stages) {
        stage.tau = tau;
        tau += tauStep;
    }
}

} // namespace kv
