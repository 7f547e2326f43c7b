/*
 * Moves a particle point to and from its stored form and cuts out the part that the primitive
 * batch reads. Reading and writing run through one shared field list, so the two directions can't
 * drift apart. The record for drawing is a separate, smaller copy.
 */
#include "scene/particle/ParticlePoint.h"

#include "core/math/MathFields.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"
#include "render/pass/batch/ParticleRecord.h"

namespace kv {

namespace {

// Point is deduced as const when writing and non-const when reading. The order of the calls is the
// stored layout, so a field added, moved or resized here changes the format for both directions.
template <typename Io, typename Point>
void particlePointFields(Io& io, Point& p)
{
    io(p.visible);
    io.bytes(p.reserved1.data(), static_cast<int32_t>(p.reserved1.size()));
    io(p.texU)(p.texV)(p.texWidth)(p.texHeight);
    io(p.colour[0])(p.colour[1])(p.colour[2])(p.colour[3]);
    io(p.position)(p.width)(p.direction)(p.length);
    // These four bytes fill offsets 68 to 71, so that the following double starts at 72, as in
    // memory.
    io.bytes(p.reserved68.data(), static_cast<int32_t>(p.reserved68.size()));
    io(p.reserved72)(p.lifeRate)(p.age)(p.local)(p.acceleration)(p.velocity);
    io.bytes(p.reserved124.data(), static_cast<int32_t>(p.reserved124.size()));
    io(p.framePosition)(p.frameOffset)(p.frameDirection)(p.frameRate)(p.flipV);
    io.bytes(p.reserved145.data(), static_cast<int32_t>(p.reserved145.size()));
    io(p.rotationOffset)(p.rotationDirection);
    io.bytes(p.reserved156.data(), static_cast<int32_t>(p.reserved156.size()));
    io(p.i0)(p.i1)(p.f)(p.birthPose)(p.worldPosition)(p.worldVelocity);
    io(p.absoluteAge)(p.sizeScale)(p.sizeFactor)(p.rotationFactor);
    io.bytes(p.reserved268.data(), static_cast<int32_t>(p.reserved268.size()));
}

} // namespace

int32_t ParticlePoint::read(DataStream& stream)
{
    // Fields go into a temporary first, so a failed read leaves this point unchanged.
    ParticlePoint stored;
    FieldReader in(stream, "ParticlePoint");
    particlePointFields(in, stored);
    if (in.failed())
        return in.result();
    *this = stored;
    return in.result();
}

int32_t ParticlePoint::write(DataStream& stream) const
{
    FieldWriter out(stream);
    particlePointFields(out, *this);
    return out.result();
}

ParticleRecord ParticlePoint::record() const
{
    ParticleRecord r;
    // The visible byte becomes the record's alive flag; any nonzero value counts.
    r.alive = visible != 0;
    r.u = texU;
    r.v = texV;
    r.texWidth = texWidth;
    r.texHeight = texHeight;
    r.colour = {colour[0], colour[1], colour[2]};
    r.alpha = colour[3];
    r.position = position;
    r.width = width;
    r.direction = direction;
    r.length = length;
    r.velocity = worldVelocity;
    return r;
}

} // namespace kv
