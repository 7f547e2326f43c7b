/*
 * Moves the sky records between a stream and memory as plain floats, field by field. readFields
 * and writeFields are the two halves of one layout and name the fields in the same order, so a
 * change to one needs the same change in the other. The instance passes its records in array order
 * to a single field reader or writer and asks it for the result once, at the end.
 */
#include "core/resource/kinds/KvSkyDataInstance.h"

#include "core/log/Logger.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

namespace kv {

// Eight depth floats and two triples come before fogNear, so it starts at 14 x 4 = 56 bytes, the
// offset the header asserts.
void writeFields(FieldWriter& out, const SkyRecord& r)
{
    out(r.depthNear)(r.depthFocus)(r.depthFar)(r.depthAmount);
    out(r.depthNearBase)(r.depthNearScale)(r.depthFarBase)(r.depthFarScale);
    out(r.bloom[0])(r.bloom[1])(r.bloom[2]);
    out(r.horizonColor[0])(r.horizonColor[1])(r.horizonColor[2]);
    out(r.fogNear)(r.fogFar)(r.skyFog);
    out(r.skyColor[0])(r.skyColor[1])(r.skyColor[2]);
    out(r.starsColor[0])(r.starsColor[1])(r.starsColor[2]);
    out(r.cloudsColor[0])(r.cloudsColor[1])(r.cloudsColor[2]);
    out(r.cloudsSpeed);
}

void readFields(FieldReader& in, SkyRecord& r)
{
    in(r.depthNear)(r.depthFocus)(r.depthFar)(r.depthAmount);
    in(r.depthNearBase)(r.depthNearScale)(r.depthFarBase)(r.depthFarScale);
    in(r.bloom[0])(r.bloom[1])(r.bloom[2]);
    in(r.horizonColor[0])(r.horizonColor[1])(r.horizonColor[2]);
    in(r.fogNear)(r.fogFar)(r.skyFog);
    in(r.skyColor[0])(r.skyColor[1])(r.skyColor[2]);
    in(r.starsColor[0])(r.starsColor[1])(r.starsColor[2]);
    in(r.cloudsColor[0])(r.cloudsColor[1])(r.cloudsColor[2]);
    in(r.cloudsSpeed);
}

int32_t KvSkyDataInstance::create(DataStream& stream, std::unique_ptr<KvSkyDataInstance>& out)
{
    auto created = std::make_unique<KvSkyDataInstance>();
    const int32_t result = created->read(stream);
    // The caller's pointer changes only on success; after a failed read the half-filled instance
    // is deleted here and `out` keeps what it held.
    if (result >= 0)
        out = std::move(created);
    return result;
}

int32_t KvSkyDataInstance::read(DataStream& stream)
{
    FieldReader in(stream, "sky data");
    for (SkyRecord& r : records)
        in(r);
    return in.result();
}

int32_t KvSkyDataInstance::write(DataStream& stream) const
{
    FieldWriter out(stream);
    for (const SkyRecord& r : records)
        out(r);
    return out.result();
}

} // namespace kv
