/*
 * Tests whether a point lies in a fan-shaped area and how high it is above it, and stores the
 * area's corners in binary and text form. The test walks the corner pairs, closing each triangle
 * with the pose origin, and checks height before plan position. The corners are thus kept in order
 * around the origin, and reordering them changes the area.
 */
#include "scene/pose/KvPoseVolume.h"

#include "core/log/Logger.h"
#include "scene/pose/PoseText.h"

#include <algorithm>

namespace kv {
namespace {

// Whether p lies strictly inside the triangle a, b, c seen from above.
bool insideInPlan(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& p)
{
    // Solves for the weights u of c and v of b, with heights left out. With a (0, 0), b (4, 0), c
    // (0, 4) in x and z, the point (1, 1) gives u = v = 0.25 and is inside; (2, 2) gives 0.5 and
    // 0.5, a sum of 1, and is outside.
    const Vector3 e{c.x - a.x, 0.0f, c.z - a.z};
    const Vector3 f{b.x - a.x, 0.0f, b.z - a.z};
    const Vector3 w{p.x - a.x, 0.0f, p.z - a.z};
    const float dot00 = dot(e, e);
    const float dot01 = dot(e, f);
    const float dot02 = dot(e, w);
    const float dot11 = dot(f, f);
    const float dot12 = dot(f, w);
    const float denominator = dot00 * dot11 - dot01 * dot01;
    // A triangle without area holds nothing.
    if (denominator == 0.0f)
        return false;
    const float inverse = 1.0f / denominator;
    const float u = (dot11 * dot02 - dot01 * dot12) * inverse;
    const float v = (dot00 * dot12 - dot01 * dot02) * inverse;
    return u > 0.0f && v > 0.0f && u + v < 1.0f;
}

} // namespace

float KvPose_Volume::test(const KvPose_Volume& volume, const Vector3& point, float low, float high)
{
    const std::vector<Vector3>& corners = volume.points.points;
    const Vector3& origin = volume.pose.origin;
    for (size_t i = 0; i < corners.size(); ++i) {
        const Vector3& a = corners[i];
        // The index wraps, so the last corner pairs with the first and closes the fan. A single
        // corner pairs with itself, which gives no area and so no hit.
        const Vector3& b = corners[(i + 1) % corners.size()];
        float best = 1e8f;
        bool hit = false;
        for (const Vector3* corner : {&a, &b, &origin}) {
            const float d = point.y - corner->y;
            // Each corner is judged alone. With low -1, high 3, corner heights 0, 1 and 2 and the
            // point at 2.5, the differences are 2.5, 1.5 and 0.5, so best is 0.5.
            if (low < d && d < high) {
                hit = true;
                best = std::min(best, d);
            }
        }
        // A triangle that holds the point but has no height in range does not end the search; a
        // later one may still answer.
        if (hit && insideInPlan(a, b, origin, point))
            return best;
    }
    // With a negative low this lies below every possible hit: a low of -1 gives -2, while hits are
    // above -1.
    return 2.0f * low;
}

int32_t KvPose_Volume::writeKindBody(DataStream& stream) const
{
    return Vec3Array::write(points, stream);
}

int32_t KvPose_Volume::readKindBody(DataStream& stream)
{
    return Vec3Array::read(points, stream);
}

int32_t KvPose_Volume::printKindBody(DataStream& stream) const
{
    const int32_t count = points.count();
    PoseTextOutput out(stream);
    out.hex("count", &count, sizeof(int32_t));
    out.hex("items", points.points.data(), count * static_cast<int32_t>(sizeof(Vector3)));
    return out.result();
}

int32_t KvPose_Volume::parseKindBody(PoseTextInput& input)
{
    int32_t count = 0;
    const int32_t found = input.hex("count", "", &count, sizeof(int32_t), true);
    if (found < 0)
        return found;
    // More points than one text line holds cannot be in a source; a hostile
    // count must not allocate before the points fail to decode.
    if (count < 0 || count > MAX_TEXT_POINTS) {
        logger().error("Can't read volume waypoint [%s]: %d points (at most %d)", name().c_str(), count,
                       MAX_TEXT_POINTS);
        return -1;
    }
    // The points are decoded straight into this storage, so it must have its full size first.
    points.points.assign(static_cast<size_t>(count), Vector3{});
    return input.hex("items", "", points.points.data(), count * static_cast<int32_t>(sizeof(Vector3)), count > 0);
}

void KvPose_Volume::copyBodyTo(KvPose& other) const
{
    if (auto* volume = dynamic_cast<KvPose_Volume*>(&other))
        (void)Vec3Array::assign(volume->points, points);
}

} // namespace kv
