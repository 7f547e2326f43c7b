/*
 * Stores a scene's teleport points and looks through them for a place where a character can appear
 * unseen. The two field functions have to name the same fields in the same order, since the stream
 * holds nothing but their values in sequence. Searching leaves the list as it is.
 */
#include "scene/TeleportPoints.h"

#include "core/math/MathFields.h"
#include "core/volume/IntersectionOBBox.h"

namespace kv {

namespace {

const uint8_t TELEPORT_PADDING[3] = {0, 0, 0};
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
    uint8_t padding[3] = {};
    in(point.time)(point.rotation)(point.position)(point.distance)(point.usable).bytes(padding, 3);
}

bool TeleportPoints::findFreePoint(PoseMatrix& out,
    const std::function<bool(const IntersectionOBBox&)>& seen) const
{
    for (const TeleportPoint& point : points) {
        if (point.usable == 0)
            continue;
        const PoseMatrix pose {point.rotation, point.position};
        PoseMatrix raised = pose;
        // With a half height of 1.0, an upright box raised by 1.0 reaches from the point itself to
        // 2.0 above it.
        raised.origin.y += STANDING_RAISE;
        IntersectionOBBox standing;
        standing.setPoseScaled(raised, STANDING_HALF_SIZE);
        // Without a `seen` test, the first usable point is taken.
        if (seen && seen(standing))
            continue;
        // The caller gets the pose on the point, not the raised one used for the box.
        out = pose;
        return true;
    }
    return false;
}

int32_t TeleportPoints::write(DataStream& stream) const
{
    FieldWriter out(stream);
    out.list(points)(nearTeleportRange)(closestTeleportLimit);
    return out.result();
}

int32_t TeleportPoints::read(DataStream& stream)
{
    TeleportPoints loaded;
    FieldReader in(stream, "teleport points");
    in.list(loaded.points, POINT_SIZE)(loaded.nearTeleportRange)(loaded.closestTeleportLimit);
    if (in.failed())
        return in.result();
    *this = std::move(loaded);
    return in.result();
}

} // namespace kv
