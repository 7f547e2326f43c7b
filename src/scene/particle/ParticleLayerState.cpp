/*
 * Sets up, resets, samples and saves the run-time state of a particle layer. init comes first: it
 * ties the state to an owner and a layer index, through which the effect's data is then looked up
 * on demand, with null when it cannot be had. A reset leaves a particle system without points,
 * while other effects receive a single point that the update moves along with the owner. Saving
 * and loading pass the same fields in the same order, and loading commits them after its checks
 * have succeeded.
 */
#include "scene/particle/ParticleLayerState.h"

#include "core/log/Logger.h"
#include "core/math/MathFields.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"
#include "scene/particle/KvParticleData.h"
#include "scene/particle/ParticleLayerOwner.h"

#include <cmath>
#include <cstring>

namespace kv {

ParticleCurvePosition particleCurvePosition(double t)
{
    // Outside values (and NaN, from a corrupt save or a degenerate period)
    // are held at the ends, so the index always lies on the table.
    if (!(t >= 0.0))
        t = 0.0;
    if (t > 1.0)
        t = 1.0;
    ParticleCurvePosition at;
    // A hundred samples span 99 intervals: t = 0.5 gives 49.5, which is samples 49 and 50 with a
    // weight of 0.5.
    at.i0 = static_cast<int32_t>(std::floor(99.0 * t));
    at.i1 = at.i0 + 1;
    at.f = 99.0 * t - at.i0;
    // At t = 1 the second index would be 100, one past the table, so both indices are held on the
    // last sample.
    if (at.i1 >= PARTICLE_CURVE_SAMPLES) {
        at.i0 = at.i1 = PARTICLE_CURVE_SAMPLES - 1;
        at.f = 1.0;
    }
    return at;
}

double sampleParticleCurve(const std::array<double, 100>& curve, const ParticleCurvePosition& at)
{
    return (1.0 - at.f) * curve[static_cast<size_t>(at.i0)] + at.f * curve[static_cast<size_t>(at.i1)];
}

const KvParticleData* ParticleLayerState::effect() const
{
    return owner ? owner->effectData() : nullptr;
}

const ParticleLayerData* ParticleLayerState::data() const
{
    const KvParticleData* loaded = effect();
    // The index is checked against the loaded effect on each call, so callers need to test just
    // for null.
    if (!loaded || layerIndex < 0 || layerIndex >= loaded->layerCount())
        return nullptr;
    return &loaded->layer(layerIndex);
}

void ParticleLayerState::init(ParticleLayerOwner& layerOwner, int32_t index)
{
    flags = 0;
    bounds = IntersectionOBBox();
    maxHalfExtents = {};
    points.clear();
    owner = &layerOwner;
    material.release(false);
    material.reset();
    liveCount = 0;
    // Owner and index must both be set before setScale and reset, which look up the layer's data
    // through them.
    layerIndex = index;
    (void)setScale({1.0f, 1.0f, 1.0f});
    reset(layerOwner.currentTime());
    if (layerOwner.ownerDetached())
        flags |= PARTICLE_LAYER_SCREEN_SPACE;
    else
        flags &= ~PARTICLE_LAYER_SCREEN_SPACE;
}

bool ParticleLayerState::setScale(const Vector3& s)
{
    scale = s;
    // The base keeps the size as asked: with s = 2 and a multiplier of 1.5, `scale` becomes 3 and
    // `baseScale` stays 2.
    baseScale = s;
    const ParticleLayerData* layer = data();
    if (!layer)
        return false;
    scale *= layer->limits.sizeMultiplier;
    return true;
}

void ParticleLayerState::restartCycle()
{
    flags |= PARTICLE_LAYER_ACTIVE;
    flags &= ~PARTICLE_LAYER_POINTS_VISIBLE;
    cycle.running = 1;
    cycle.phase = 0.0;
    // A rate of 0 makes emitSteps call the cycle's start before it advances the phase.
    cycle.rate = 0.0;
    cycle.accumulator = 0.0;
    cycle.previous = 0.0;
    cycle.period = -1.0;
}

void ParticleLayerState::reset(const CurrentTime& time)
{
    liveCount = 0;
    points.clear();
    restartCycle();
    spare = {0.0, 0.0};
    const KvParticleData* loaded = effect();
    const ParticleLayerData* layer = data();
    if (!loaded || !layer)
        return;
    if (layer->limits.worldPoints == 0)
        flags |= PARTICLE_LAYER_FOLLOWS_EMITTER;
    else
        flags &= ~PARTICLE_LAYER_FOLLOWS_EMITTER;
    // A particle system begins empty and fills by emission; the rest of the method builds the one
    // point of other effects.
    if (loaded->type == PARTICLE_EFFECT_SYSTEM)
        return;

    flags &= ~PARTICLE_LAYER_FOLLOWS_EMITTER;
    ParticlePoint billboard;
    billboard.texWidth = 1.0f;
    billboard.texHeight = 1.0f;
    billboard.colour = {0.5f, 0.5f, 0.5f, 1.0f};
    billboard.direction = {0.0f, 1.0f, 0.0f};
    billboard.width = baseScale.x;
    billboard.length = baseScale.y;
    points.push_back(billboard);
    liveCount = 1;
    (void)update(*loaded, time, true);
}

std::string ParticleLayerState::layerData() const
{
    const ParticleLayerData* layer = data();
    if (!layer)
        return "invalid";
    const char* name = layer->parameters.name;
    // The name may fill its whole array without a terminator, so the search is bounded and the
    // array's end serves as the fallback.
    const void* end = std::memchr(name, 0, sizeof layer->parameters.name);
    return std::string(name, end ? static_cast<const char*>(end) : name + sizeof layer->parameters.name);
}

// The field order here is the save format; a change must be mirrored in read, or stored states no
// longer load.
int32_t ParticleLayerState::write(DataStream& stream) const
{
    FieldWriter out(stream);
    out(liveCount)(flags);
    out.record(bounds);
    out.record(cycle);
    out(static_cast<uint32_t>(points.size()));
    for (const ParticlePoint& point : points)
        out.record(point);
    out(layerIndex)(spare[0])(spare[1])(scale)(baseScale);
    return out.result();
}

int32_t ParticleLayerState::read(DataStream& stream)
{
    // Everything is read into locals first, so an early return leaves the current state untouched.
    FieldReader in(stream, "ParticleLayerState");
    int32_t storedLive = 0;
    uint32_t storedFlags = 0;
    IntersectionOBBox storedBounds;
    EmitterCycle storedCycle;
    int32_t count = 0;
    in(storedLive)(storedFlags);
    in.record(storedBounds);
    in.record(storedCycle);
    // The count is outside input: it must fit in the bytes that are left.
    in.count(count, ParticlePoint::STORED_SIZE);
    if (in.failed())
        return in.result();
    std::vector<ParticlePoint> storedPoints(static_cast<size_t>(count));
    for (ParticlePoint& point : storedPoints)
        in.record(point);
    int32_t storedIndex = 0;
    std::array<double, 2> storedSpare {};
    Vector3 storedScale;
    Vector3 storedBase;
    in(storedIndex)(storedSpare[0])(storedSpare[1])(storedScale)(storedBase);
    if (in.failed())
        return in.result();
    // The state drives the layer of its slot: a record of another layer
    // would leave one layer driven twice and another not at all.
    if (storedIndex != layerIndex) {
        logger().error("Can't read ParticleLayerState: saved for layer %d, read for layer %d", storedIndex, layerIndex);
        return -1;
    }

    // The live count is kept equal to the point count; a record that says
    // otherwise would have the layer emit past its limit or never again.
    liveCount = count;
    (void)storedLive;
    flags = storedFlags;
    bounds = storedBounds;
    // The largest extents are not stored, so they restart from the box that was saved.
    maxHalfExtents = storedBounds.box.halfExtents;
    cycle = storedCycle;
    points = std::move(storedPoints);
    spare = storedSpare;
    scale = storedScale;
    baseScale = storedBase;
    return in.result();
}

} // namespace kv
