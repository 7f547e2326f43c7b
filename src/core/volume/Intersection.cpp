/*
 * Creates volumes from their type number and streams them as an int32 tag followed by the volume's
 * own record. A null volume is written as the tag alone; reading uses the tag to make the right
 * class before its record is read.
 */
#include "core/volume/Intersection.h"

#include "core/log/Logger.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"
#include "core/volume/IntersectionFrustum.h"
#include "core/volume/IntersectionOBBox.h"
#include "core/volume/IntersectionSphere.h"

namespace kv {

std::unique_ptr<Intersection> createIntersection(int32_t type)
{
    switch (type) {
    case INTERSECTION_BOX: return std::make_unique<IntersectionOBBox>();
    case INTERSECTION_SPHERE: return std::make_unique<IntersectionSphere>();
    case INTERSECTION_FRUSTUM: return std::make_unique<IntersectionFrustum>();
    case INTERSECTION_NONE: return nullptr;
    default: logger().error("Unsupported intersection type"); return nullptr;
    }
}

int32_t writeIntersection(DataStream& stream, const Intersection* volume)
{
    FieldWriter out(stream);
    out(volume ? volume->type() : static_cast<int32_t>(INTERSECTION_NONE));
    if (out.failed() || !volume)
        return out.result();
    const int32_t record = volume->write(stream);
    // The count covers tag and record: a frustum gives 4 + 284 = 288.
    return record < 0 ? record : out.result() + record;
}

int32_t readIntersection(DataStream& stream, std::unique_ptr<Intersection>& volume)
{
    int32_t type = 0;
    FieldReader in(stream, "intersection volume");
    in(type);
    if (in.failed())
        return in.result();
    if (type == INTERSECTION_NONE) {
        volume.reset();
        return in.result();
    }
    // The record goes into a new object that replaces the caller's only on success. An unknown tag
    // such as 3 is logged by the factory and returns -1 here.
    auto created = createIntersection(type);
    if (!created)
        return -1;
    const int32_t record = created->read(stream);
    if (record < 0)
        return record;
    volume = std::move(created);
    return in.result() + record;
}

} // namespace kv
