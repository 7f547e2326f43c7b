/*
 * Smooths a value through a chain of stages, each following the one before it. Stage 0 is the
 * input: update never changes it.
 */
#include "core/math/FloatSmoother.h"

#include "core/log/Logger.h"
#include "core/math/SmootherStep.h"

namespace kv {

FloatSmoother::~FloatSmoother()
{
    if (!stages.empty())
        logger().error("Release float smooth before destructor");
}

void FloatSmoother::resize(int32_t count, float firstTau, float tauStep)
{
    resizeStages(stages, count, firstTau, tauStep);
}

void FloatSmoother::reset(float value, double at)
{
    output = value;
    for (FloatStage& stage : stages) {
        stage.value = value;
        stage.time = at;
    }
    update(at);
}

void FloatSmoother::update(double /*at*/)
{
    if (stages.empty())
        return;
    // Front to back, so each stage follows its leader's already updated value.
    for (size_t i = 1; i < stages.size(); ++i) {
        FloatStage& stage = stages[i];
        const FloatStage& leader = stages[i - 1];
        const float w = followTime(stage.time, leader.time, stage.tau);
        // A weight of 0.25 moves a value of 2 towards a leader at 10 to 4.
        stage.value = (1.0f - w) * stage.value + w * leader.value;
    }
    output = stages.back().value;
}

} // namespace kv
