#include "scene/particle/EmitterCycle.h"

#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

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

} // namespace

int32_t EmitterCycle::read(DataStream& stream)
{
    EmitterCycle stored;
    FieldReader in(stream, "EmitterCycle");
    emitterCycleFields(in, stored);
    if (in.failed())
        return in.result();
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
