/*
 * Lets a vector trail its input through a chain of stages. Each update moves every stage after the
 * first towards its leader and publishes the last one's value. Stage 0 is the input and is never
 * moved by update.
 */
#include "core/math/VectorSmoother.h"

#include "core/log/Logger.h"
#include "core/math/MathFields.h"
#include "core/math/SmootherStep.h"

namespace kv {

VectorSmoother::~VectorSmoother()
{
    if (!stages.empty())
        logger().error("Release vector smoother before destructor call");
}

void VectorSmoother::resize(int32_t count, float firstTau, float tauStep)
{
    resizeStages(stages, count, firstTau, tauStep);
}

void VectorSmoother::reset(const Vector3& value, double at)
{
    output = value;
    for (VectorStage& stage : stages) {
        stage.value = value;
        stage.time = at;
    }
    // All times are equal now, so no stage moves; this only settles the output.
    update(at);
}

void VectorSmoother::update(double at)
{
    if (stages.empty())
        return;
    for (size_t i = 1; i < stages.size(); ++i) {
        VectorStage& stage = stages[i];
        const VectorStage& leader = stages[i - 1];
        if (stage.time == 0.0)
            stage.time = at;
        // An unset leader counts as current without being stamped. With tau 0.5 and stage 0 unset,
        // updates at 10.0 and 10.5 give stage 1 weights of 0 and about 0.63.
        const double leaderTime = leader.time == 0.0 ? at : leader.time;
        const float w = followTime(stage.time, leaderTime, stage.tau);
        stage.value = lerpVector3(stage.value, leader.value, w);
    }
    output = stages.back().value;
}

static void writeFields(FieldWriter& out, const VectorStage& stage)
{
    out(stage.tau)(stage.value)(stage.time);
}

static void readFields(FieldReader& in, VectorStage& stage)
{
    in(stage.tau)(stage.value)(stage.time);
}

int32_t VectorSmoother::write(DataStream& stream) const
{
    FieldWriter out(stream);
    out(time)(output)(static_cast<int32_t>(stages.size()));
    for (const VectorStage& stage : stages)
        out(stage);
    return out.result();
}

int32_t VectorSmoother::read(DataStream& stream)
{
    double loadedTime = 0.0;
    Vector3 loadedOutput;
    std::vector<VectorStage> loadedStages;
    FieldReader in(stream, "VectorSmoother");
    int32_t count = 0;
    in(loadedTime)(loadedOutput).count(count, STAGE_RECORD_SIZE);
    if (!in.failed())
        loadedStages.resize(static_cast<size_t>(count));
    for (VectorStage& stage : loadedStages)
        in(stage);
    if (in.failed())
        return in.result();
    // A stage kept at 100 s would get weight 0 from a leader at 5 s and stand still until the
    // leader passed it.
    for (VectorStage& stage : loadedStages)
        stage.time = 0.0;
    // Members change only from here on, after every field has been read.
    time = loadedTime;
    output = loadedOutput;
    stages = std::move(loadedStages);
    return in.result();
}

} // namespace kv
