#include "scene/particle/EmitterCycle.h"

#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"
#include "core/log/Logger.h"
#include "core/util/Random.h"
#include "scene/particle/ParticleLayerData.h"
#include "scene/particle/ParticleLayerState.h"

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
    // A cycle under way keeps its period: one the emission cannot step in
    // (0, negative, far shorter than the shortest) would never end a frame.
    const bool steppable = cycle.rate == 0.0 || cycle.period >= ParticleLayerState::MIN_PERIOD;
    return finite && steppable && cycle.phase >= 0.0 && cycle.phase <= 1.0 && cycle.rate >= 0.0 && cycle.i0 >= 0 &&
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
    // Earlier builds kept the last step's overshoot past 1 in a looping
    // cycle that had just ended (rate 0): the next step starts a new cycle
    // from 0 whatever it holds, so such a save reads as the cycle's end.
    if (stored.rate == 0.0 && stored.phase > 1.0 && std::isfinite(stored.phase))
        stored.phase = 1.0;
    if (!emitterCycleSound(stored)) {
        logger().error("Can't read EmitterCycle: phase %g, rate %g, period %g, curve samples %i and %i at %g out of range",
                       stored.phase, stored.rate, stored.period, stored.i0, stored.i1, stored.f);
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

double EmitterCycle::start(const ParticleLayerData& data)
{
    if (rate != 0.0)
        return period;
    mix = static_cast<float>(randomUnit());
    phase = 0.0;
    i0 = 0;
    i1 = 1;
    f = 0.0;
    previous = 0.0;
    const ParticleLayerParameters& p = data.parameters;
    const double u = randomUnit();
    period = static_cast<double>(p.periodBase) + (2.0 * u - 1.0) * static_cast<double>(p.periodVariance);
    // A period of 0 or less (a base below its variance) would give
    // sub-steps of no length that never reach the end of the frame.
    if (!(period >= ParticleLayerState::MIN_PERIOD))
        period = ParticleLayerState::MIN_PERIOD;
    rate = 1.0 / period;
    return period;
}

} // namespace kv
