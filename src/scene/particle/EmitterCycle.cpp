#include "scene/particle/EmitterCycle.h"

#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"
#include "core/log/Logger.h"

#include <cmath>

namespace kv {

namespace {

template <typename Io, typename Cycle>
void emitterCycleFields(Io& io, Cycle& cycle)
{
    io(cycle.running);
    io.bytes(cycle.reserved1.data(), static_cast<int32_t>(cycle.reserved1.size()));
    io(cycle.phase)(cycle.rate)(cycle.accumulator)(cycle.previous)(cycle.mix);
    io.bytes(cycle.reserved44.data(), static_cast<int32_t>(cycle.reserved44.size()));
    io(cycle.period)(cycle.i0)(cycle.i1)(cycle.f);
}

// The emission samples its curves at i0 and i1 of 100 and steps by the
// rate: a saved cycle outside those ranges would read past the curves.
bool emitterCycleSound(const EmitterCycle& cycle)
{
    const bool finite = std::isfinite(cycle.phase) && std::isfinite(cycle.rate) && std::isfinite(cycle.accumulator) &&
                        std::isfinite(cycle.previous) && std::isfinite(cycle.mix) && std::isfinite(cycle.period) &&
                        std::isfinite(cycle.f);
    return finite && cycle.phase >= 0.0 && cycle.phase <= 1.0 && cycle.rate >= 0.0 && cycle.i0 >= 0 &&
           cycle.i0 < 100 && cycle.i1 >= 0 && cycle.i1 < 100 && cycle.f >= 0.0 && cycle.f <= 1.0;
}

} // namespace

int32_t EmitterCycle::read(DataStream& stream)
{
    EmitterCycle stored;
    FieldReader in(stream, "EmitterCycle");
    emitterCycleFields(in, stored);
    if (in.failed())
        return in.result();
    if (!emitterCycleSound(stored)) {
        logger().error("Can't read EmitterCycle: phase %g, rate %g, curve samples %i and %i at %g out of range",
                       stored.phase, stored.rate, stored.i0, stored.i1, stored.f);
        return -1;
    }
    *this = stored;
    return in.result();
}

int32_t EmitterCycle::write(DataStream& stream) const
{
    FieldWriter out(stream);
    emitterCycleFields(out, *this);
    return out.result();
}

} // namespace kv
