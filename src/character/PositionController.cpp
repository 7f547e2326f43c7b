/*
 * Moves a model around a base pose by an offset that the held buttons push and a smoother evens
 * out. The button setters only record what is held; update() turns that into a raw offset in the
 * smoother's first stage, limits it, runs the smoother and places the model. setPose() and
 * setLimits() just store values for the next update(). write() and read() carry the pose, limits
 * and smoother, but neither the held buttons nor the rates.
 */
#include "character/PositionController.h"

#include "core/log/Logger.h"
#include "core/math/MathFields.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"
#include "core/time/CurrentTime.h"
#include "model/Model.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// The offset smoother's stages settle in 0.3, 0.4 and 0.5 s.
constexpr int32_t OFFSET_STAGES = 3;
constexpr float OFFSET_FIRST_TAU = 0.3f;
constexpr float OFFSET_TAU_STEP = 0.1f;

float clampedToLimit(float value, float limit)
{
    // fabs makes a negative limit work like its positive twin and keeps the lower bound from
    // passing the upper, which std::clamp requires: a limit of -2 gives the range -2 to 2.
    return std::clamp(value, -std::fabs(limit), std::fabs(limit));
}

bool positionRecordFinite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Every number the update places the model with: one that is not a number
// would put the model's pose out of the world every frame.
bool positionRecordFinite(const PoseMatrix& base, const Vector3& limits, const VectorSmoother& smoother)
{
    const bool baseFinite = positionRecordFinite(base.rotation.row[0]) &&
        positionRecordFinite(base.rotation.row[1]) && positionRecordFinite(base.rotation.row[2]) &&
        positionRecordFinite(base.origin);
    // Infinities are refused too. A NaN would pass through std::clamp unchanged and stay in the
    // raw offset, since update() keeps adding to it.
    return baseFinite && positionRecordFinite(limits) && std::isfinite(smoother.time) &&
        positionRecordFinite(smoother.output) &&
        std::all_of(smoother.stages.begin(), smoother.stages.end(), [](const VectorStage& stage) {
            return std::isfinite(stage.tau) && positionRecordFinite(stage.value) && std::isfinite(stage.time);
        });
}

} // namespace

PositionController::PositionController(Model& model, ControllerHost* host, const CurrentTime& now)
    : ModelController(model, host, now), base_(model.ownPose())
{
    smoother_.resize(OFFSET_STAGES, OFFSET_FIRST_TAU, OFFSET_TAU_STEP);
    // Starts with a zero offset at the current game time, so the model begins at its own pose.
    smoother_.reset({}, now.game.time);
}

PositionController::~PositionController()
{
    smoother_.release();
}

bool PositionController::update(const CurrentTime& time)
{
    // Back wins over forward, right over left.
    float along = 0.0f;
    if (held_[HELD_BACK])
        along = -1.0f;
    else if (held_[HELD_FORWARD])
        along = 1.0f;
    float side = 0.0f;
    if (held_[HELD_RIGHT])
        side = 1.0f;
    else if (held_[HELD_LEFT])
        side = -1.0f;
    const auto units = static_cast<float>(time.game.delta * FRAME_UNITS_PER_SECOND);
    if (!smoother_.stages.empty()) {
        VectorStage& raw = smoother_.stages.front();
        // With the default rates, a step of 0.02 s is 3 units, so a held right button adds 3 *
        // 0.005 = 0.015 to x. The third axis gets no push, and its default limit of 0 holds it at
        // 0.
        raw.value += Vector3 {side * units * rates_.x, along * units * rates_.y, 0.0f * units * rates_.z};
        raw.time = time.game.time;
        raw.value = {clampedToLimit(raw.value.x, limits_.x), clampedToLimit(raw.value.y, limits_.y),
            clampedToLimit(raw.value.z, limits_.z)};
    }
    smoother_.update(time.game.time);
    const Vector3& moved = smoother_.output;
    PoseMatrix placed = base_;
    // The offset is measured along the base pose's own axes, so turning the base turns the offset
    // with it.
    placed.origin = base_.origin + base_.rotation.row[0] * moved.x + base_.rotation.row[1] * moved.y +
        base_.rotation.row[2] * moved.z;
    (void)model().setPose(placed);
    return true;
}

void PositionController::setPose(const PoseMatrix& pose, const PoseMatrix&, const CurrentTime&)
{
    base_ = pose;
}

void PositionController::getOrientation(Matrix3& axes) const
{
    axes = base_.rotation;
}

void PositionController::reset()
{
    // The offset is left alone, so letting go does not bring the model back to its base pose.
    held_ = {};
}

void PositionController::stop()
{
    smoother_.release();
}

void PositionController::cameraPose(PoseMatrix& pose) const
{
    pose = PoseMatrix::translation(CAMERA_ORIGIN);
}

void PositionController::setLimits(const Vector3& limits)
{
    limits_ = limits;
}

Vector3 PositionController::rawOffset() const
{
    return smoother_.stages.empty() ? smoother_.output : smoother_.stages.front().value;
}

int32_t PositionController::write(DataStream& out) const
{
    FieldWriter fields(out);
    fields(base_)(limits_).record(smoother_);
    // The reserved floats go back out as they were read; no other step here uses them.
    for (float value : reserved_)
        fields(value);
    return fields.result();
}

int32_t PositionController::read(DataStream& in)
{
    reset();
    FieldReader fields(in, "position controller");
    PoseMatrix base;
    Vector3 limits;
    VectorSmoother smoother;
    std::array<float, RESERVED_FLOATS> reserved {};
    fields(base)(limits).record(smoother);
    for (float& value : reserved)
        fields(value);
    if (!fields.failed() && !positionRecordFinite(base, limits, smoother)) {
        smoother.release();
        logger().error("Position controller record of [%s] holds a number that is not one", model().name().c_str());
        return -1;
    }
    if (!fields.failed()) {
        base_ = base;
        limits_ = limits;
        smoother_ = smoother;
        reserved_ = reserved;
    }
    smoother.release();
    return fields.result();
}

} // namespace kv
