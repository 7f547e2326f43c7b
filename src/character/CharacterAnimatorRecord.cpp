// The animator's saved record.
#include "character/CharacterAnimator.h"

#include "character/Character.h"

#include "core/log/Logger.h"
#include "core/math/MathFields.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

#include <cmath>

namespace kv {

// The target bit is worked out from target_ at this moment, whatever flags_ holds, because read
// uses that bit to decide whether a target part follows. The fields have no names here, so read
// must take them in exactly this order: state, flags, target if there is one, time, link,
// direction, control.
int32_t CharacterAnimator::write(DataStream& stream) const
{
    FieldWriter out(stream);
    const uint32_t flags = target_ ? (flags_ | FLAG_TARGET) : (flags_ & ~FLAG_TARGET);
    out(static_cast<int32_t>(state_))(flags);
    if (target_)
        out.part([this](DataStream& s) { return writeControllerTarget(s, target_.get()); });
    out(timeInState_)(static_cast<int32_t>(pathObject_.word()))(walkDirection_);
    out.record(control_);
    return out.result();
}

int32_t CharacterAnimator::read(DataStream& stream)
{
    // What was walking stops quietly: the record says what walks now.
    deletePathObject();
    if (walking())
        stop(WALK_WAIT_COMMAND);
    // Cleared before the first field is read: a record refused further down leaves the animator
    // disabled, without a target.
    target_.reset();
    state_ = WALK_DISABLED;
    timeInState_ = 0.0;

    FieldReader in(stream, "character animator");
    int32_t state = 0;
    uint32_t flags = 0;
    in(state)(flags);
    if (in.failed())
        return in.result();
    if (state < 0 || state >= WALK_STATE_COUNT) {
        logger().error("Character animator record: invalid walk state %i", state);
        return -1;
    }
    // Read into a local and moved to target_ only after the time and direction pass their checks.
    std::unique_ptr<ControllerTarget> target;
    if ((flags & FLAG_TARGET) != 0)
        in.part([&](DataStream& s) { return readControllerTarget(s, target, owner_.host()); });
    double time = 0.0;
    int32_t link = 0;
    Vector3 direction;
    in(time)(link)(direction);
    if (in.failed())
        return in.result();
    if (!std::isfinite(time) || !std::isfinite(direction.x) || !std::isfinite(direction.y) ||
        !std::isfinite(direction.z)) {
        logger().error("Character animator record: a time or direction that is not a number");
        return -1;
    }
    state_ = state;
    // FLAG_READ makes the next update that reaches a step set closeStart_ again, as write does not
    // store it.
    flags_ = flags | FLAG_READ;
    target_ = std::move(target);
    timeInState_ = time;
    pathObject_ = link;
    walkDirection_ = direction;
    in.record(control_);
    return in.result();
}

} // namespace kv
