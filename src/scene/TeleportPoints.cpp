#include "scene/TeleportPoints.h"

#include "core/math/MathFields.h"

namespace kv {

namespace {

const uint8_t TELEPORT_PADDING[3] = {0, 0, 0};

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
