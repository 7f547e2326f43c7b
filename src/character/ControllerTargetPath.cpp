// The targets that hand their owner a ready-made path: a waypoint's
// trajectory, and a waypoint straight ahead.
#include "character/ControllerHost.h"
#include "character/ControllerRecord.h"
#include "character/ControllerTargetKinds.h"
#include "character/NavigationSettings.h"
#include "core/log/Logger.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

#include <cstdlib>

namespace kv {

namespace {

// The distance from p to the segment a..b.
float segmentDistance(const Vector3& p, const Vector3& a, const Vector3& b)
{
    const Vector3 ab = b - a;
    const float span = lengthSquared(ab);
    // t is the place on a..b nearest to p, as a share of its length, held to 0..1. For a (0,0,0),
    // b (10,0,0) and p (13,0,4) it is 1.3, cut to 1, and the distance is 5. A segment of no length
    // takes t 0, which gives the distance to a.
    float t = span > 0.0f ? dot(p - a, ab) / span : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return length(p - (a + ab * t));
}

} // namespace

TrajectoryTarget::TrajectoryTarget(const std::string& name, bool random, ControllerHost* host)
    : ControllerTarget(host), waypoint(name.substr(0, TEXT_LIMIT)),
      flags(FLAG_PENDING | (random ? FLAG_RANDOM | FLAG_RANDOM_FIRST : 0u))
{
}

bool TrajectoryTarget::planPath(std::vector<Vector3>& points, const PoseMatrix& current, const Vector3&,
    PoseMatrix& aim, float pathLength, float pathPosition)
{
    // Near the end of the path walked so far, the trajectory is planned anew.
    const NavigationSettings& settings = navigationSettings();
    // With lockLookup 4 and details 2 this is 16, so on a path of length 100 a new plan is made
    // once the position passes 84. A path length of 0 never triggers one.
    const float lookAhead = static_cast<float>((settings.lockLookup + 4) * settings.details);
    if (!isPending() && pathLength != 0.0f && pathLength - pathPosition < lookAhead)
        flags |= FLAG_PENDING;
    if (!isPending())
        return false;
    // The request is used up before the lookups, so a failure is not repeated and logged on each
    // call; the near-end test above can raise it again.
    flags &= ~FLAG_PENDING;
    if (waypoint.empty())
        return false;
    ControllerWaypoint found;
    if (!host() || !host()->findTrajectoryWaypoint(waypoint, found) || !found.carriesTrajectory)
        return logger().error("Trajectory target: expected waypoint [%s] with trajectory", waypoint.c_str());
    if (found.points.empty())
        return logger().error("Trajectory target: expected trajectory on waypoint [%s]", waypoint.c_str());
    const std::vector<Vector3>& trajectory = found.points;
    const auto count = static_cast<int32_t>(trajectory.size());
    int32_t nearest = -1;
    // The search starts from the limit, so when every segment is 1000 or more away nearest stays
    // -1. On a tie the earlier segment wins.
    float best = OUT_OF_TRAJECTORY;
    for (int32_t j = 0; j < count; ++j) {
        // Segment j ends at point j and segment 0 starts at the waypoint itself, so there are as
        // many segments as points.
        const Vector3& from = j == 0 ? found.pose.origin : trajectory[static_cast<size_t>(j - 1)];
        const float d = segmentDistance(current.origin, from, trajectory[static_cast<size_t>(j)]);
        if (d < best) {
            best = d;
            nearest = j;
        }
    }
    if (nearest < 0)
        return logger().error("controller [%s] out of trajectory", waypoint.c_str());
    // The walk goes towards the farther end: of 10 points, nearest 0 to 4 leads to the last point
    // and 5 to 9 leads back to the waypoint.
    bool towardEnd = nearest < count / 2;
    // The direction is only left to chance away from the ends, which takes at least 4 points. The
    // remainders 51 to 99 turn it round, a little under half of the cases.
    if ((flags & FLAG_RANDOM_FIRST) != 0 && nearest >= 2 && nearest <= count - 2) {
        storedIndex = std::rand() % count;
        if (std::rand() % 100 > 50)
            towardEnd = !towardEnd;
    }
    // Cleared once a segment was found, even if no draw was made, so later plans go by the farther
    // end alone.
    flags &= ~FLAG_RANDOM_FIRST;
    // The caller's points are replaced only now, after the last check that can fail.
    points.clear();
    points.push_back(current.origin);
    if (towardEnd) {
        for (int32_t j = nearest; j < count; ++j)
            points.push_back(trajectory[static_cast<size_t>(j)]);
    } else {
        // Going back starts at the near segment's first point, nearest - 1. With nearest 0 the
        // loop adds nothing and the path leads straight to the waypoint.
        for (int32_t j = nearest - 1; j >= 0; --j)
            points.push_back(trajectory[static_cast<size_t>(j)]);
        points.push_back(found.pose.origin);
    }
    aim = PoseMatrix::translation(points.back());
    return true;
}

int32_t TrajectoryTarget::write(DataStream& out) const
{
    FieldWriter fields(out);
    writeControllerText(fields, waypoint, TEXT_LIMIT);
    // The flags carry the pending request, so a target saved before it was planned still plans
    // after loading. read must take the fields in this same order.
    fields(flags)(storedIndex);
    return fields.result();
}

int32_t TrajectoryTarget::read(DataStream& in)
{
    FieldReader fields(in, "trajectory target");
    std::string name;
    uint32_t readFlags = 0;
    int32_t readIndex = 0;
    readControllerText(fields, name, TEXT_LIMIT, "trajectory target name");
    fields(readFlags)(readIndex);
    if (fields.failed())
        return fields.result();
    waypoint = std::move(name);
    flags = readFlags;
    storedIndex = readIndex;
    return fields.result();
}

DirectWaypointTarget::DirectWaypointTarget(const std::string& name, ControllerHost* host)
    : ControllerTarget(host), flags(FLAG_PENDING), waypoint(name.substr(0, TEXT_LIMIT))
{
}

// Plans once per request: unlike the trajectory, this target does not raise the pending flag again
// near the path's end.
bool DirectWaypointTarget::planPath(std::vector<Vector3>& points, const PoseMatrix& current, const Vector3&,
    PoseMatrix& aim, float, float)
{
    if (!isPending())
        return false;
    flags &= ~FLAG_PENDING;
    if (waypoint.empty())
        return false;
    PoseMatrix found;
    if (!host() || !host()->findWaypoint(waypoint, found))
        return logger().error("Direct waypoint target: expected waypoint [%s]", waypoint.c_str());
    points.clear();
    points.push_back(current.origin);
    points.push_back(found.origin);
    // The aim takes the waypoint's whole pose, so its rotation counts as well as its position.
    aim = found;
    return true;
}

int32_t DirectWaypointTarget::write(DataStream& out) const
{
    FieldWriter fields(out);
    writeControllerText(fields, waypoint, TEXT_LIMIT);
    fields(flags);
    return fields.result();
}

int32_t DirectWaypointTarget::read(DataStream& in)
{
    FieldReader fields(in, "direct waypoint target");
    uint32_t readFlags = 0;
    std::string name;
    readControllerText(fields, name, TEXT_LIMIT, "direct waypoint target name");
    fields(readFlags);
    if (fields.failed())
        return fields.result();
    flags = readFlags;
    waypoint = std::move(name);
    return fields.result();
}

} // namespace kv
