/*
 * Gathers spots along the main character's way and hands out the first usable one the camera does
 * not see. update() offers the current position to insert(), then measures, ages, faces and sorts
 * the list. findFreePoint() relies on that order and on the usable flags, so its answer reflects
 * the last update. The range limits live in the shared navigation settings, which read()
 * overwrites together with the list.
 */
#include "character/TeleportPoints.h"

#include "character/NavigationSettings.h"
#include "core/log/Logger.h"
#include "core/math/MathFields.h"
#include "core/volume/IntersectionOBBox.h"

#include <cmath>
#include <utility>

namespace kv {

namespace {

const uint8_t TELEPORT_PADDING[3] = {0, 0, 0};
// Offers nearer than this to a point already held add nothing.
constexpr float MIN_POINT_SPACING = 1.0f;
// Facing the main character from nearly straight below or above tells no
// direction: such points face +x.
constexpr float STEEP_DIRECTION = 0.8f;
// The volume a character standing on a point fills.
constexpr float STANDING_RAISE = 1.0f;
constexpr Vector3 STANDING_HALF_SIZE {0.7f, 1.0f, 0.7f};

} // namespace

void writeFields(FieldWriter& out, const TeleportPoint& point)
{
    out(point.time)(point.rotation)(point.position)(point.distance)(point.usable).bytes(TELEPORT_PADDING, 3);
}

void readFields(FieldReader& in, TeleportPoint& point)
{
    // The padding is read into a scratch array, so the stream still advances by the full 64 bytes
    // of a record.
    uint8_t padding[3] = {};
    in(point.time)(point.rotation)(point.position)(point.distance)(point.usable).bytes(padding, 3);
}

Matrix3 makeRotationFromDirection(const Vector3& direction)
{
    const Vector3 up {0.0f, 1.0f, 0.0f};
    Matrix3 rotation;
    rotation.row[0] = direction;
    rotation.row[1] = up;
    rotation.row[2] = normalized(cross(direction, up));
    return rotation;
}

bool TeleportPoints::insert(const Vector3& position, const GroundFinder& ground, double time)
{
    // The finder moves what it is given, so it gets a copy. Spacing is then measured from the
    // moved position, and a second offer that lands on the same spot is dropped.
    Vector3 cell = position;
    if (!ground || !ground(cell))
        return false;
    for (const TeleportPoint& point : points)
        if (length(point.position - cell) <= MIN_POINT_SPACING)
            return false;
    TeleportPoint added;
    added.time = time;
    added.position = cell;
    added.usable = 1;
    points.push_back(added);
    return true;
}

bool TeleportPoints::update(const std::optional<Vector3>& main, const GroundFinder& ground, double time)
{
    if (!main)
        return false;
    const NavigationSettings& settings = navigationSettings();
    (void)insert(*main, ground, time);
    for (TeleportPoint& point : points) {
        Vector3 toMain = *main - point.position;
        point.distance = length(toMain);
        // Past the outer limit a point goes at once. Between the two limits it goes only when its
        // age exceeds the allowed time; until then it keeps the facing and usable flag it had.
        // Nearer than both, age does not matter.
        if (point.distance > settings.deadTeleportLimit) {
            point.distance = -1.0f;
        } else if (point.distance > settings.timeDeadTeleportLimit) {
            // The absolute difference also retires points stamped well ahead of the present clock.
            if (std::fabs(time - point.time) > static_cast<double>(settings.timeDeadTeleportValue))
                point.distance = -1.0f;
        } else {
            if (point.distance > 0.0f)
                toMain = toMain * (1.0f / point.distance);
            // A main character 4 aside and 3 up gives y = 0.6 and is faced; 5 aside and 12 up
            // gives about 0.92, so +x is used. A distance of zero has no direction either.
            if (!(point.distance > 0.0f) || std::fabs(toMain.y) > STEEP_DIRECTION)
                toMain = Vector3 {1.0f, 0.0f, 0.0f};
            point.rotation = makeRotationFromDirection(toMain);
            point.usable = settings.closestTeleportLimit <= point.distance &&
                    point.distance <= settings.nearTeleportRange
                ? 1
                : 0;
        }
    }
    // The last point takes a removed one's place, which is looked at again.
    for (size_t i = 0; i < points.size();) {
        // Removal breaks the order, so the sort has to come after it. If i is already the last
        // point, it is assigned to itself and then popped.
        if (points[i].distance < 0.0f) {
            points[i] = points.back();
            points.pop_back();
        } else {
            ++i;
        }
    }
    // After each outer pass, slot i holds the nearest of the points from i on. Writing i + 1 <
    // size() instead of i < size() - 1 keeps an empty list from wrapping the unsigned count.
    for (size_t i = 0; i + 1 < points.size(); ++i)
        for (size_t j = i + 1; j < points.size(); ++j)
            if (points[i].distance > points[j].distance)
                std::swap(points[i], points[j]);
    return true;
}

bool TeleportPoints::findFreePoint(PoseMatrix& out, const SightTest& sight) const
{
    for (const TeleportPoint& point : points) {
        if (point.usable == 0)
            continue;
        const PoseMatrix pose {point.rotation, point.position};
        PoseMatrix raised = pose;
        // Raising the centre by the half height of 1.0 puts the bottom of the box on the point.
        // The caller receives the pose without the raise.
        raised.origin.y += STANDING_RAISE;
        IntersectionOBBox standing;
        standing.setPoseScaled(raised, STANDING_HALF_SIZE);
        // Without a test the point counts as unseen. A missing scene is logged, but the point is
        // still taken.
        const Sight seen = sight ? sight(standing) : Sight::UNSEEN;
        if (seen == Sight::SEEN)
            continue;
        if (seen == Sight::NO_SCENE)
            logger().error("Can't intersect in scene: Create scene first");
        out = pose;
        return true;
    }
    return false;
}

int32_t TeleportPoints::write(DataStream& stream) const
{
    const NavigationSettings& settings = navigationSettings();
    FieldWriter out(stream);
    out.list(points)(settings.nearTeleportRange)(settings.closestTeleportLimit);
    return out.result();
}

int32_t TeleportPoints::read(DataStream& stream)
{
    // Reading goes into locals because the two ranges follow the list: a record cut short there
    // fails after the points were already parsed, and the present list must survive that.
    std::vector<TeleportPoint> loaded;
    float nearRange = 0.0f;
    float closestLimit = 0.0f;
    FieldReader in(stream, "teleport points");
    in.list(loaded, POINT_SIZE)(nearRange)(closestLimit);
    if (in.failed())
        return in.result();
    points = std::move(loaded);
    NavigationSettings& settings = navigationSettings();
    settings.nearTeleportRange = nearRange;
    settings.closestTeleportLimit = closestLimit;
    return in.result();
}

} // namespace kv
