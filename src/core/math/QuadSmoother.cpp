/*
 * Lets a rotation trail its input through a chain of stages. Input enters at stage 0, update
 * passes it down the chain, and the last stage becomes the output. Stages move by the gap between
 * their own time and their leader's, so input must arrive with advancing times. A negative
 * startTime makes the next update line up all the times first.
 */
#include "core/math/QuadSmoother.h"

#include "core/log/Logger.h"
#include "core/math/MathFields.h"
#include "core/math/Rotation.h"
#include "core/math/SmootherStep.h"

namespace kv {

QuadSmoother::~QuadSmoother()
{
    if (!stages.empty())
        logger().error("Release quad smooth before destructor call");
}

void QuadSmoother::resize(int32_t count, float firstTau, float tauStep)
{
    resizeStages(stages, count, firstTau, tauStep);
}

void QuadSmoother::init(int32_t count, std::span<const float> taus)
{
    output = identityQuaternion();
    // Clearing first makes resize build every stage anew; otherwise surviving stages would keep
    // their old quaternion and time.
    stages.clear();
    resize(count, 0.0f, 0.0f);
    for (size_t i = 0; i < stages.size() && i < taus.size(); ++i)
        stages[i].tau = taus[i];
}

void QuadSmoother::setCurrent(const Quaternion& q, double time)
{
    if (!stages.empty()) {
        stages[0].quaternion = q;
        stages[0].time = time;
    }
    // Without stages update leaves the output alone, so q passes straight through.
    output = q;
    matrix = quaternionToMatrix3(q);
}

void QuadSmoother::reset(const Quaternion& q, double time)
{
    output = q;
    matrix = quaternionToMatrix3(q);
    for (QuadStage& stage : stages) {
        stage.quaternion = q;
        stage.time = time;
    }
    // Copies output into every stage, so output must already hold q. It also unsets startTime,
    // which makes the update below stamp all stages with time.
    restartTimes();
    update(time);
}

void QuadSmoother::restartTimes()
{
    for (QuadStage& stage : stages) {
        stage.quaternion = output;
        stage.time = -1.0;
    }
    startTime = -1.0;
}

void QuadSmoother::update(double time)
{
    if (startTime < 0.0) {
        startTime = time;
        for (QuadStage& stage : stages)
            stage.time = time;
    }
    if (stages.empty())
        return;
    // Front to back, so each leader has already moved in this call. Stage 0 is only read. With tau
    // 0.1 and a leader 0.1 s ahead, w = 1 - 1/e, about 0.63.
    for (size_t i = 1; i < stages.size(); ++i) {
        QuadStage& stage = stages[i];
        const QuadStage& leader = stages[i - 1];
        const float w = followTime(stage.time, leader.time, stage.tau);
        stage.quaternion = slerpQuaternion(stage.quaternion, leader.quaternion, w);
        normalizeQuaternion(stage.quaternion);
    }
    output = stages.back().quaternion;
}

static void writeFields(FieldWriter& out, const QuadStage& stage)
{
    // Order and widths must match readFields and add up to STAGE_RECORD_SIZE.
    out(stage.tau)(stage.quaternion)(stage.reserved)(stage.time);
}

static void readFields(FieldReader& in, QuadStage& stage)
{
    in(stage.tau)(stage.quaternion)(stage.reserved)(stage.time);
}

int32_t QuadSmoother::write(DataStream& stream) const
{
    FieldWriter out(stream);
    out(startTime)(matrix)(output)(static_cast<int32_t>(stages.size()));
    for (const QuadStage& stage : stages)
        out(stage);
    return out.result();
}

int32_t QuadSmoother::read(DataStream& stream)
{
    QuadSmoother loaded;
    FieldReader in(stream, "QuadSmoother");
    int32_t count = 0;
    in(loaded.startTime)(loaded.matrix)(loaded.output).count(count, STAGE_RECORD_SIZE);
    if (!in.failed())
        loaded.stages.resize(static_cast<size_t>(count));
    for (QuadStage& stage : loaded.stages)
        in(stage);
    if (in.failed()) {
        // The destructor reports leftover stages, so the temporary is emptied on both ways out.
        loaded.release();
        return in.result();
    }
    // Replaces the stage quaternions and startTime just read: smoothing resumes at rest on the
    // stored output.
    loaded.restartTimes();
    startTime = loaded.startTime;
    matrix = loaded.matrix;
    output = loaded.output;
    stages = std::move(loaded.stages);
    loaded.release();
    return in.result();
}

} // namespace kv
