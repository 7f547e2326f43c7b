// The follow target: another model, kept at a distance, re-planned now and
// then to a free grid node around it.
#include "character/ControllerHost.h"
#include "character/ControllerTargetKinds.h"
#include "core/log/Logger.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"
#include "core/time/CurrentTime.h"

#include <cmath>
#include <numbers>

namespace kv {

namespace {

// A facing direction shorter than this has no direction.
constexpr float FOLLOW_MIN_FACING = 1e-6f;

} // namespace

FollowTarget::FollowTarget(const std::string& object, float givenRadius, float givenDistance, ControllerHost* host)
    : ControllerTarget(host), radius(givenRadius), distance(givenDistance)
{
    // The name is resolved once, here, and only the link is kept. Without a host or a scene the
    // lookup is skipped, and the same errors are logged as for an unknown name.
    followed = host && host->hasScene() ? host->findModel(object) : 0;
    if (followed == 0) {
        logger().error("Can't find game object with name [%s]", object.c_str());
        logger().error("Expected object [%s] for character target (follow mode)", object.c_str());
    }
}

// Fails without a link, without a host or when the host has no pose for the link. Its success is
// what lets evaluate call host() further down without testing it again.
bool FollowTarget::followedPose(PoseMatrix& pose) const
{
    return followed != 0 && host() && host()->objectPose(followed, pose);
}

bool FollowTarget::evaluate(const CurrentTime& time, PoseMatrix& aim, const PoseMatrix& current,
    const PoseMatrix& lastGoal, bool notWalking)
{
    if (timer < 0.0)
        timer = 0.0;
    timer += time.game.delta;
    if (timer < static_cast<double>(companionSettings().companionUpdatePeriod))
        return false;
    // The timer restarts before the checks below, so an attempt that plans nothing also waits a
    // whole period before the next.
    timer = 0.0;
    PoseMatrix object;
    if (!followedPose(object))
        return false;
    // With the default radius 1 and distance 5, keep is 0.6 * 6 = 3.6. Up to 3.6 away nothing is
    // planned, between 3.6 and 5 only a follower already walking is re-planned, and from 5 on a
    // standing one is too.
    const float keep = KEEP_SHARE * (radius + distance);
    const float away = length(object.origin - current.origin);
    if (away <= keep)
        return false;
    if (away < distance && notWalking)
        return false;
    if (!host()->pathGridReady())
        return false;
    Vector3 candidate;
    bool onGrid = false;
    for (int32_t i = 0; i < CIRCLE_STEPS && !onGrid; ++i) {
        // 32 steps of pi / 16 make one full turn. Step 0 lies radius along the object's own z
        // axis, step 8 along its x axis, and the first candidate with a grid node ends the search.
        const float angle = static_cast<float>(i) * std::numbers::pi_v<float> / 16.0f;
        const Vector3 offset {std::sin(angle) * radius, 0.0f, std::cos(angle) * radius};
        candidate = object.origin + object.rotateVector(offset);
        onGrid = host()->findGridNode(candidate);
    }
    if (!onGrid)
        return false;
    PoseMatrix planned = current;
    planned.origin = candidate;
    (void)adjustGoal(planned, current, true);
    // A walker keeps its present path while the new goal lies within keep of the last one.
    if (!notWalking && length(planned.origin - lastGoal.origin) <= keep)
        return false;
    aim = planned;
    return true;
}

bool FollowTarget::updateRun(const PoseMatrix& current, bool& run)
{
    PoseMatrix object;
    if (!followedPose(object))
        return false;
    const float away = length(object.origin - current.origin);
    // Two thresholds keep the gait from flickering: with distance 5 and a coefficient of 2,
    // running starts beyond 10 and stops below 5, and in between run stays as it was.
    if (!run && away > companionSettings().distanceRunCompanionCoeff * distance)
        run = true;
    else if (run && away < distance)
        run = false;
    return true;
}

bool FollowTarget::adjustGoal(PoseMatrix& goal, const PoseMatrix& current, bool force)
{
    PoseMatrix object;
    if (!followedPose(object))
        return false;
    // Height is left out so that the goal stays upright; an object straight above or below
    // therefore gives no direction.
    Vector3 facing {object.origin.x - current.origin.x, 0.0f, object.origin.z - current.origin.z};
    if (length(facing) < FOLLOW_MIN_FACING)
        return false;
    facing = normalized(facing);
    if (!force && std::fabs(dot(facing, current.rotation.row[0])) > companionSettings().maxSinAngleCompanion)
        return false;
    goal.rotation.row[0] = facing;
    goal.rotation.row[1] = {0.0f, 1.0f, 0.0f};
    goal.rotation.row[2] = normalized(Vector3 {facing.z, 0.0f, -facing.x});
    return true;
}

int32_t FollowTarget::write(DataStream& out) const
{
    // The timer is not part of the record, so reading one leaves the running period as it is.
    FieldWriter fields(out);
    fields(static_cast<int32_t>(followed))(radius)(distance);
    return fields.result();
}

int32_t FollowTarget::read(DataStream& in)
{
    FieldReader fields(in, "follow target");
    int32_t link = 0;
    float readRadius = 0.0f;
    float readDistance = 0.0f;
    fields(link)(readRadius)(readDistance);
    if (fields.failed())
        return fields.result();
    // A link is only ever looked up, so a stale one simply finds nothing.
    followed = static_cast<uint32_t>(link);
    radius = readRadius;
    distance = readDistance;
    return fields.result();
}

} // namespace kv
