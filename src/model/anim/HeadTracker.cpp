/*
 * Picks one point per frame for a character to look at and decides, bone by bone, whether that
 * point is followed. update() sets the target and runs the glance timers; targetFor() then answers
 * the bones and records their distance, which the next update() uses for its timing. So update()
 * has to come before the bones are asked. The save record holds the target and its marks but not
 * the timers.
 */
#include "model/anim/HeadTracker.h"

#include "core/log/Logger.h"
#include "core/stream/DataStream.h"
#include "core/stream/ExactIo.h"
#include "core/util/Random.h"
#include "model/anim/TrackerSettings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kv {

void HeadTracker::update(double, const Vector3& position, HeadTrackerWorld& world, const TrackerSettings& settings)
{
    hasTarget = 0;
    outsideDialog = 1;
    // A dialog without a choice leaves no target at all. Zeroing the timer makes glancing start
    // afresh afterwards.
    if (world.dialogActive()) {
        outsideDialog = 0;
        Vector3 chosen;
        if (world.dialogLookTarget(chosen)) {
            target = chosen;
            hasTarget = 1;
        }
        lookTimer = 0.0;
        return;
    }

    LookCandidate candidate;
    // A main character beyond the reach is passed over for the nearest model, which may be the
    // same one.
    bool found = world.mainCharacter(candidate) && length(candidate.position - position) <= MAIN_CHARACTER_REACH;
    if (!found)
        found = world.nearestModel(candidate);
    // Someone this close is looked at without glancing away.
    if (targetDistance < CLOSE_DISTANCE)
        lookTimer = 0.0;
    if (!found) {
        Vector3 eyeTarget;
        if (settings.traceControllerTarget && world.controllerEyeTarget(eyeTarget)) {
            target = eyeTarget;
            hasTarget = 1;
            lookTimer = 0.0;
        }
        return;
    }

    advanceTimers(world.worldDelta());
    // A candidate without a head gives no target, though the timers have moved on.
    if (candidate.hasHead) {
        target = candidate.head;
        hasTarget = 1;
        if (candidate.crouching && world.lowersCrouchingTargets())
            target.y -= CROUCH_LOWERING * candidate.eyeHeight;
    }
}

void HeadTracker::advanceTimers(double delta)
{
    const double distance = std::clamp(static_cast<double>(targetDistance), double {CLOSE_DISTANCE},
                                       double {FAR_DISTANCE});
    // Closeness runs from 1 at 1.5 down to 0.075 at 20, farness from 0.075 up to 1. After a glance
    // away, looking lasts 6 to 7 seconds at 1.5 and 1.375 to 2.375 at 20; a glance away lasts
    // 3.375 to 5.375 and 8 to 10.
    const double closeness = CLOSE_DISTANCE / distance;
    const double farness = 0.05 * distance;
    if (lookTimer < 0.0) {
        awayTimer -= delta;
        if (awayTimer <= 0.0)
            lookTimer = randomRange(5.0 * closeness + 1.0, 5.0 * closeness + 2.0);
        return;
    }
    if (lookTimer == 0.0)
        lookTimer = randomRange(5.0, 8.0);
    lookTimer -= delta;
    if (lookTimer <= 0.0) {
        // Only the sign matters here; awayTimer holds the length of the glance.
        lookTimer = -1.0;
        awayTimer = randomRange(5.0 * farness + 3.0, 5.0 * farness + 5.0);
    }
}

std::optional<Vector3> HeadTracker::targetFor(const Vector3& bone, float reach, const PoseMatrix* camera)
{
    if (hasTarget == 0)
        return std::nullopt;
    if (outsideDialog == 0)
        return target;
    if (reach < 0.0f) {
        if (!camera)
            return std::nullopt;
        return camera->origin - CAMERA_LOOK_DISTANCE * camera->rotation.row[2];
    }
    // Stored before the reach test, so bones out of reach also feed the timing, and the last bone
    // asked decides.
    targetDistance = length(bone - target);
    if (reach == 0.0f || targetDistance > reach || lookingAway())
        return std::nullopt;
    return target;
}

int32_t HeadTracker::write(DataStream& stream) const
{
    uint8_t record[RECORD_BYTES];
    std::memcpy(record, &flags, 4);
    std::memcpy(record + 4, &target, 12);
    record[16] = hasTarget;
    record[17] = outsideDialog;
    return writeExact(stream, record, RECORD_BYTES);
}

int32_t HeadTracker::read(DataStream& stream)
{
    uint8_t record[RECORD_BYTES];
    const int32_t result = readExact(stream, record, RECORD_BYTES);
    if (result < 0) {
        logger().error("Head tracker record cut short");
        return result;
    }
    // Checked before any member is set, so a refused record changes nothing.
    Vector3 stored;
    std::memcpy(&stored, record + 4, 12);
    if (!std::isfinite(stored.x) || !std::isfinite(stored.y) || !std::isfinite(stored.z)) {
        logger().error("Head tracker record with a target of no finite position");
        return -1;
    }
    std::memcpy(&flags, record, 4);
    target = stored;
    hasTarget = record[16];
    outsideDialog = record[17];
    return result;
}

} // namespace kv
